#pragma once

#include "Logic/Service/ServiceState.hpp"

#include <QVariant>
#include <QVariantMap>
#include <optional>

// What the bridges read of the values QML hands them: null and undefined are "none".
namespace ui {

inline bool present(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

template <typename T> std::optional<T> optionalValue(const QVariant& value) {
    if (!present(value)) return std::nullopt;
    return value.value<T>();
}

template <typename T> std::optional<T> optionalValue(const QVariantMap& map, const char* key) {
    return optionalValue<T>(map.value(QLatin1String(key)));
}

// The settings model publishes its service state as the enumeration's value.
inline app::ServiceState serviceState(const QVariant& value) {
    const int index = value.toInt();
    return index >= 0 && index <= int(app::ServiceState::running) ? app::ServiceState(index)
                                                                  : app::ServiceState::running;
}

} // namespace ui
