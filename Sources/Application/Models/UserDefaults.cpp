#include "Models/UserDefaults.hpp"

#include <QStandardPaths>

namespace app {

std::unique_ptr<QSettings> userDefaults() {
    // Read each time: QSettings' own per-user paths are fixed at the first use.
    const auto base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(base + QStringLiteral("/Tovrin/Tovrin.conf"), QSettings::IniFormat);
}

} // namespace app
