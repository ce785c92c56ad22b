/*
 * Builds the four tiles in a fixed order. Each tile shows a dash when its reading is absent, and
 * only Health is accented.
 */
#include "Logic/Panel/ReadingTiles.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>

namespace app {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ReadingTiles", text);
}

const QString missing = QStringLiteral("—");

} // namespace

std::vector<Tile> readingTiles(const TileFacts& f) {
    // The application's own temperature wins; the service's is used only when the battery gave
    // none.
    const auto temperature = f.batteryTemperature ? f.batteryTemperature : f.statusTemperature;
    // A day with fewer than two samples counts as unread, so its duration is not shown.
    const bool dayRead = f.today && f.today->samples >= 2;
    return {
        {tr("Health"), f.healthPercent ? Fmt::percent(*f.healthPercent) : missing, true},
        {tr("Temperature"), temperature ? Fmt::oneDecimal(*temperature) + QStringLiteral(" °C") : missing,
         false},
        {tr("Cycles"), f.cycleCount ? QString::number(*f.cycleCount) : missing, false},
        {tr("At 100% today"), dayRead ? f.today->duration : missing, false},
    };
}

} // namespace app
