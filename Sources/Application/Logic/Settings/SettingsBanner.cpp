/*
 * Chooses the Settings page's opening banner from the platform state, and returns a Banner of kind
 * none with empty text when nothing applies.
 */
#include "Logic/Settings/SettingsBanner.hpp"

#include <QCoreApplication>

namespace app {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SettingsPage", text);
}

} // namespace

Banner settingsBanner(bool lockActive, bool usesNative, int macOSMajor, std::optional<int> nativeFloor,
                      int limit) {
    if (lockActive)
        return {BannerKind::lock, tr("Tovrin can’t hold your limit on macOS %1 yet.").arg(macOSMajor)};
    if (!usesNative) return {};
    // Example: a floor of 80 with a limit of 60 gives this line, and the single %1 fills both
    // mentions with 80.
    if (nativeFloor && limit < *nativeFloor)
        return {BannerKind::native,
                tr("macOS won’t hold a limit below %1% on this Mac, so Tovrin holds %1%.").arg(*nativeFloor)};
    return {BannerKind::native,
            tr("On macOS %1, Tovrin sets macOS’s own charge limit. Change it here, not in System Settings.")
                .arg(macOSMajor)};
}

} // namespace app
