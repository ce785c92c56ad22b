/*
 * Builds the Terminal line that runs the bundle's uninstaller through sudo bash, with its path
 * quoted as one shell word.
 */
#include "Logic/Service/MigrationCommand.hpp"

namespace app {

std::string shellQuoted(std::string_view word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string migrationCommand(std::string_view uninstaller) {
    return "sudo bash " + shellQuoted(uninstaller) + " --keep-data";
}

} // namespace app
