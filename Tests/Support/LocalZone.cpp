/*
 * Swaps the process's time zone for one object's lifetime. The constructor records TZ (or its
 * absence) and ICU's default zone's identifier, then applies the new zone to both. The destructor
 * applies the recorded pair through the same helper.
 */
#include "LocalZone.hpp"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <unicode/timezone.h>

namespace tovrin::test {

namespace {

void useZone(const std::optional<std::string>& tz, const icu::UnicodeString& id) {
    if (tz)
        ::setenv("TZ", tz->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
}

} // namespace

LocalZone::LocalZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) previousTz_ = tz;
    icu::UnicodeString id;
    const std::unique_ptr<icu::TimeZone> current(icu::TimeZone::createDefault());
    current->getID(id).toUTF8String(previousDefault_);
    useZone(zone, icu::UnicodeString::fromUTF8(zone));
}

LocalZone::~LocalZone() {
    useZone(previousTz_, icu::UnicodeString::fromUTF8(previousDefault_));
}

} // namespace tovrin::test
