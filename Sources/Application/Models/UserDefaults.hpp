#pragma once

#include <QSettings>
#include <memory>

namespace app {

// The application's own settings (what the Mac keeps in user defaults):
// "$XDG_CONFIG_HOME/Tovrin/Tovrin.conf", or ~/.config without the variable.
// Every QSettings on this file in the process sees the others' writes.
std::unique_ptr<QSettings> userDefaults();

// Stores a value only when it differs from the stored one: QSettings rewrites
// the whole file (a lock, a temporary file, a rename) on any set, even of the
// same value, and the status poll sets its flags every few seconds.
void storeDefault(const QString& key, const QVariant& value);

} // namespace app
