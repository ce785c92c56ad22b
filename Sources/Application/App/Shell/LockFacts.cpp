/*
 * Passes SystemLock's answers through to QML, narrowing the macOS major version into int's range.
 */
#include "App/Shell/LockFacts.hpp"

#include "Shared/Battery/SystemLock.hpp"

#include <algorithm>
#include <climits>

bool LockFacts::active() const {
    return SystemLock::active();
}

int LockFacts::macOSMajor() const {
    return int(std::clamp<long long>(SystemLock::macOSMajor(), INT_MIN, INT_MAX));
}

bool LockFacts::usesNative() const {
    return SystemLock::usesNative();
}
