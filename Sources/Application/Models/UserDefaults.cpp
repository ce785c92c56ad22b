#include "Models/UserDefaults.hpp"

#include <QStandardPaths>

namespace app {

std::unique_ptr<QSettings> userDefaults() {
    // Read each time: QSettings' own per-user paths are fixed at the first use.
    const auto base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(base + QStringLiteral("/Tovrin/Tovrin.conf"), QSettings::IniFormat);
}

void storeDefault(const QString& key, const QVariant& value) {
    const auto defaults = userDefaults();
    if (defaults->contains(key)) {
        // Read back from the file a value is text ("false"): compare it as the new value's type.
        QVariant stored = defaults->value(key);
        if (stored.metaType() == value.metaType() || stored.convert(value.metaType()))
            if (stored == value) return;
    }
    defaults->setValue(key, value);
}

} // namespace app
