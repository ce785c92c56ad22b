/*
 * Texts for the top-up row: a fixed caption, and a tooltip that names the limit while a top-up
 * runs and otherwise explains the switch.
 */
#include "Logic/Panel/TopUpWords.hpp"

#include <QCoreApplication>

namespace app {

QString topUpCaption() {
    return QCoreApplication::translate("TopUpRow", "%1% once").arg(100);
}

QString topUpTooltip(bool running, int limit) {
    if (running) return QCoreApplication::translate("TopUpRow", "Back to %1% when you unplug").arg(limit);
    return QCoreApplication::translate("TopUpRow", "Charge to 100% once, then go back to your limit");
}

} // namespace app
