// The application's models under faults, for Bench/app-faults: the battery
// reader, the settings and status model with the panel's live poll, the
// history model with its live tick and the checkup, in a Qt event loop with a
// lateness probe. Each line on standard input ends a measuring window and
// prints its row: the window's name, the status state and the panel's state
// line, the longest stall of the event loop, resident and peak memory. A line
// "push N" sets the limit to N and saves it, as a step on the gauge does.
// Every window begins as the panel's opening does, with a load of config.json.
// Usage: app-faults-host BUNDLE (the Tovrin.app whose service runs)
#include "Logic/Panel/PanelState.hpp"
#include "Models/AppBundle.hpp"
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/CheckupModel.hpp"
#include "Models/HistoryModel.hpp"
#include "Models/LoginItem.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

constexpr int probeMs = 5;

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM").
double memoryMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024;
    return 0;
}

// The panel's state line from the models, as the panel puts its facts together.
QString stateLine(const app::ChargeSettings& settings, const app::BatteryMonitor& battery) {
    app::PanelFacts f;
    f.lockActive = SystemLock::active();
    f.macOSMajor = static_cast<int>(SystemLock::macOSMajor());
    f.serviceState = settings.serviceState();
    f.gateVerified = settings.gateVerified();
    const auto& readings = settings.readings();
    f.statusHot = readings.hot;
    f.statusTemp = readings.temp;
    f.statusTopUp = settings.statusTopUp();
    f.enabled = settings.enabled();
    f.state = QString::fromStdString(settings.state());
    f.discharge = settings.discharge();
    f.dischargeFailed = settings.dischargeFailed();
    f.statusPlugged = settings.statusPlugged();
    f.nativeFloor = readings.nativeFloor;
    f.limit = settings.limit();
    f.heldLimit = settings.heldLimit();
    f.batteryPlugged = battery.isPluggedIn();
    f.charge = app::shownCharge(settings.statusPct(), battery.percentage());
    return app::panelState(f).text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc > 1) app::bundle::setPathForTesting(argv[1]);
    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    app::HistoryModel history;
    app::LoginItem loginItem;
    app::CheckupModel checkup(settings, loginItem);
    settings.beginLive();
    history.refresh(settings.thermalLimit());
    history.setLive(true);

    // The probe: how late each 5 ms tick comes is how long the loop was held.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed(), longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last - probeMs);
        last = now;
    });
    probe.start(probeMs);

    std::printf("%-24s %-8s %-22s %12s %10s %10s\n", "window", "state", "state line", "stall (ms)",
                "rss (MiB)", "peak (MiB)");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        if (line.starts_with("push ")) {
            settings.setLimit(std::stoi(line.substr(5)));
            settings.save(nlohmann::json::object());
            return;
        }
        std::printf("%-24s %-8s %-22s %12lld %10.1f %10.1f\n", line.c_str(), settings.state().c_str(),
                    qPrintable(stateLine(settings, battery)), static_cast<long long>(longest),
                    memoryMiB("VmRSS"), memoryMiB("VmHWM"));
        std::fflush(stdout);
        longest = 0;
        settings.load();
    });
    return application.exec();
}
