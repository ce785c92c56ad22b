#pragma once

#include "Platform/ServiceManagement.hpp"

#include <optional>
#include <string>
#include <string_view>

// The application's own login item (what the Mac keeps as the main app's
// registration): an XDG autostart entry in $XDG_CONFIG_HOME/autostart, which
// Linux desktops start at login. Present means enabled. The simulated Mac,
// when one runs, may hold it back until a person approves it.
namespace platform::login {

using Status = sm::Status;
using Error = sm::Error;

class MainApp {
  public:
    // `identifier` names the entry ("com.tovrin.Tovrin"); `program` is what it starts.
    MainApp(std::string identifier, std::string program);

    Status status() const;
    std::optional<Error> registerApp() const;
    std::optional<Error> unregisterApp() const;

    std::string entryPath() const;

  private:
    std::string identifier_;
    std::string program_;
};

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or not absolute.
std::string autostartDirectory();

// The program as one Exec argument of a desktop entry: quoted, with the
// characters the entry format gives a meaning escaped; nothing for a path
// that no entry line can carry (a control character).
std::optional<std::string> execArgument(std::string_view program);

} // namespace platform::login
