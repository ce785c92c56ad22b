/*
 * Builds the update prompt's translated words from a found release and the running version, in the
 * "UpdatePrompt" translation context.
 */
#include "Logic/Update/UpdatePrompt.hpp"

#include <QCoreApplication>

namespace app {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdatePrompt", text);
}

} // namespace

UpdatePrompt updatePrompt(const UpdateItem& item, const QString& runningVersion) {
    // The note stays empty unless the release is critical.
    return {
        tr("Tovrin %1 is available").arg(item.displayVersion),
        tr("You have version %1. The new version downloads in your browser, and nothing installs until you "
           "open it.")
            .arg(runningVersion),
        item.critical ? tr("This version should be replaced: the new one fixes a problem in it.") : QString(),
        tr("Download…"),
        tr("Later"),
    };
}

} // namespace app
