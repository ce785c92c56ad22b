#pragma once

#include <QString>
#include <QVariantMap>

class LockFacts;
namespace app {
class BatteryMonitor;
class ChargeSettings;
class CheckupModel;
class HistoryModel;
class LoginItem;
class Updater;
} // namespace app

// The models every view of the application is given, by the names the panel
// and the pages declare.
struct ViewModels {
    app::BatteryMonitor& battery;
    app::ChargeSettings& settings;
    app::HistoryModel& history;
    app::Updater& updates;
    app::LoginItem& loginItem;
    app::CheckupModel& checkup;
    LockFacts& lock;
    QString appVersion;

    QVariantMap properties() const;
};
