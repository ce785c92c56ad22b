#pragma once

#include <memory>
#include <unicode/timezone.h>

namespace app {

// A calendar or date format kept for the process takes ICU's default zone
// again when the zone has changed since it was made, so that days and times
// follow a process that sets its zone after start-up (as each test does).
// Checking costs a copy of the zone: 0.16 µs against the calendar's 1 µs for a
// date (measured on the development machine).
template <class Zoned> void followDefaultZone(Zoned& zoned) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (zone && *zone != zoned.getTimeZone()) zoned.adoptTimeZone(zone.release());
}

} // namespace app
