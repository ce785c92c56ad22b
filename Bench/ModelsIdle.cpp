// The application's models and nothing else, for Bench/models-idle: the
// settings and status model with its poll and the battery reader, in a Qt
// event loop. "--live" holds one live watcher, as an open panel does.
#include "Models/BatteryMonitor.hpp"
#include "Models/ChargeSettings.hpp"

#include <QCoreApplication>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    app::BatteryMonitor battery;
    app::ChargeSettings settings;
    if (argc > 1 && std::strcmp(argv[1], "--live") == 0) settings.beginLive();
    return application.exec();
}
