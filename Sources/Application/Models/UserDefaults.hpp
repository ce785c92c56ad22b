#pragma once

#include <QSettings>
#include <memory>

namespace app {

// The application's own settings (what the Mac keeps in user defaults):
// "$XDG_CONFIG_HOME/Tovrin/Tovrin.conf", or ~/.config without the variable.
// Every QSettings on this file in the process sees the others' writes.
std::unique_ptr<QSettings> userDefaults();

} // namespace app
