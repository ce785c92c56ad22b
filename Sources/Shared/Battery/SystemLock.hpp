#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How charging can be controlled on the running macOS: through the
// controller's charge keys, through macOS's own charge limit, or not at all.
// Each value is worked out on its first read and kept for the process.
namespace SystemLock {

long long macOSMajor();
// The version "TOVRIN_PRETEND_MACOS" makes it pretend; nothing when not pretending.
std::optional<long long> pretendedMajor();
bool closesKeys();      // from macOS 27 on the controller's charge keys are closed
bool nativeAvailable(); // macOS's own charge limit can be driven
bool usesNative();      // the limit is held through macOS's own charge limit
bool active();          // no way to hold a limit on this Mac

// "TOVRIN_PRETEND_MACOS": an optional sign and decimal digits, nothing else.
std::optional<long long> parsePretendedMajor(std::optional<std::string_view> value);

// The rule over its inputs, each read lazily and at most once, in the order
// the process-wide values above rely on.
class Rule {
  public:
    struct Inputs {
        std::function<std::optional<std::string>(const char*)> environment;
        std::function<int()> systemMajor;
        std::function<bool()> nativeClientAvailable;
    };
    explicit Rule(Inputs inputs) : inputs_(std::move(inputs)) {}

    long long macOSMajor();
    std::optional<long long> pretendedMajor();
    bool closesKeys();
    bool nativeAvailable();
    bool usesNative();
    bool active();

  private:
    Inputs inputs_;
    std::optional<std::optional<long long>> pretended_;
    std::optional<long long> major_;
    std::optional<bool> native_;
};

} // namespace SystemLock
