#pragma once

#include "Logic/Service/ServiceState.hpp"

#include <QVariant>
#include <QVariantMap>
#include <optional>

// Reading the facts a page hands its rules as a map of QML values: null and
// undefined are the models' "not set".
namespace facts {

inline bool present(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

template <typename T> std::optional<T> optional(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (!present(value)) return std::nullopt;
    return value.value<T>();
}

// The settings model publishes its service state as the enumeration's value.
inline app::ServiceState serviceState(const QVariant& value) {
    const int index = value.toInt();
    return index >= 0 && index <= int(app::ServiceState::running) ? app::ServiceState(index)
                                                                  : app::ServiceState::running;
}

} // namespace facts
