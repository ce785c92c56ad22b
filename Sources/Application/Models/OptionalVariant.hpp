#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <string>

namespace app {

// What QML sees of an optional value: the value, or undefined.
template <typename T> QVariant variant(const std::optional<T>& v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

inline QVariant variant(const std::optional<std::string>& v) {
    return v ? QVariant(QString::fromStdString(*v)) : QVariant();
}

} // namespace app
