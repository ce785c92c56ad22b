/*
 * Packs the shared models and the version string into the map that views take as their initial
 * properties. Each model is wrapped as a QObject pointer under the name the QML declares.
 */
#include "App/Windows/ViewModels.hpp"

#include "App/Shell/LockFacts.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/LoginItem.hpp"
#include "Models/Updater.hpp"

namespace {

// Wraps the model's address, so every view sees the same live object.
QVariant object(QObject& model) {
    return QVariant::fromValue(&model);
}

} // namespace

QVariantMap ViewModels::properties() const {
    return {{QStringLiteral("battery"), object(battery)},     {QStringLiteral("settings"), object(settings)},
            {QStringLiteral("history"), object(history)},     {QStringLiteral("updates"), object(updates)},
            {QStringLiteral("loginItem"), object(loginItem)}, {QStringLiteral("checkup"), object(checkup)},
            {QStringLiteral("lock"), object(lock)},           {QStringLiteral("appVersion"), appVersion}};
}
