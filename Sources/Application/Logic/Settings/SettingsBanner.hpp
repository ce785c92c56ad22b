#pragma once

#include <QString>
#include <optional>

// The one line the Settings page may open with: what macOS allows on this Mac.
namespace app {

enum class BannerKind { none, lock, native };

struct Banner {
    BannerKind kind = BannerKind::none;
    QString text;
};

// The lock beats the native note; neither takes any room when absent.
Banner settingsBanner(bool lockActive, bool usesNative, int macOSMajor, std::optional<int> nativeFloor,
                      int limit);

} // namespace app
