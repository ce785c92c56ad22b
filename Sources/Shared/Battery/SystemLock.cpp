/*
 * Decides from the macOS major version whether the controller's charge keys are closed and, if so,
 * whether macOS's own limit can stand in. A Rule reads each input lazily and keeps it. The
 * process-wide functions share one Rule over the environment, the system and the native client,
 * under one mutex, so each value is worked out once. Environment variables can pretend a version
 * or hide the native client.
 */
#include "SystemLock.hpp"

#include "Platform/PowerUI.hpp"
#include "Platform/SystemInfo.hpp"

#include <charconv>
#include <cstdlib>
#include <mutex>

namespace SystemLock {

namespace {

constexpr int lastMajorWithOpenKeys = 26;

std::optional<std::string> fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// One rule per process; its first reader computes, later readers just read.
Rule& processRule() {
    static Rule rule({fromEnvironment, platform::system::macOSMajor, platform::powerui::clientAvailable});
    return rule;
}

std::mutex& processLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

std::optional<long long> parsePretendedMajor(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view digits = *value;
    bool negative = false;
    // "+26" and "-3" are accepted; a lone sign, or any other character, is not.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign so that the most negative value still fits.
    std::string text = (negative ? "-" : "") + std::string(digits);
    long long result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // A value past long long's range, such as "99999999999999999999", makes from_chars fail and
    // gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return result;
}

std::optional<long long> Rule::pretendedMajor() {
    if (!pretended_) {
        auto raw = inputs_.environment("TOVRIN_PRETEND_MACOS");
        // The nested optional keeps "read, not pretending" apart from "not read yet", so the
        // variable is read once either way.
        pretended_ = parsePretendedMajor(raw ? std::optional<std::string_view>(*raw) : std::nullopt);
    }
    return *pretended_;
}

long long Rule::macOSMajor() {
    if (!major_) {
        const auto pretended = pretendedMajor();
        // A pretended version replaces the system's entirely, even when it is 0 or negative.
        major_ = pretended ? *pretended : inputs_.systemMajor();
    }
    return *major_;
}

bool Rule::closesKeys() { return macOSMajor() > lastMajorWithOpenKeys; }

bool Rule::nativeAvailable() {
    if (!native_) {
        auto hide = inputs_.environment("TOVRIN_PRETEND_NO_NATIVE");
        // Only the exact value "1" hides the client; while it is hidden, the client is never
        // asked.
        native_ = (hide && *hide == "1") ? false : inputs_.nativeClientAvailable();
    }
    return *native_;
}

bool Rule::usesNative() { return closesKeys() && nativeAvailable(); }
// active and usesNative are never both true; both are false while the keys stay open.
bool Rule::active() { return closesKeys() && !nativeAvailable(); }

long long macOSMajor() {
    std::lock_guard guard(processLock());
    return processRule().macOSMajor();
}
std::optional<long long> pretendedMajor() {
    std::lock_guard guard(processLock());
    return processRule().pretendedMajor();
}
bool closesKeys() {
    std::lock_guard guard(processLock());
    return processRule().closesKeys();
}
bool nativeAvailable() {
    std::lock_guard guard(processLock());
    return processRule().nativeAvailable();
}
bool usesNative() {
    std::lock_guard guard(processLock());
    return processRule().usesNative();
}
bool active() {
    std::lock_guard guard(processLock());
    return processRule().active();
}

} // namespace SystemLock
