/*
 * Keeps the login item as an XDG autostart desktop file. registerApp writes the entry, with an
 * Exec line built by execArgument from the program path; unregisterApp unlinks it. status first
 * looks for the file, then asks the simulated Mac through macsim::call whether approval is still
 * outstanding.
 */
#include "Platform/LoginItem.hpp"

#include "Platform/AtomicFile.hpp"
#include "Platform/MacSimClient.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::login {
namespace {

Error failure(int code, const std::string& what, const std::string& path) {
    // Joins the action, the path and the error's text, as in "Could not remove /x: No such file or
    // directory".
    return {code, what + " " + path + ": " + std::generic_category().message(code)};
}

} // namespace

MainApp::MainApp(std::string identifier, std::string program)
    : identifier_(std::move(identifier)), program_(std::move(program)) {}

std::string autostartDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (config && config[0] == '/') return std::string(config) + "/autostart";
    const char* home = std::getenv("HOME");
    // With HOME unset as well, this gives "/.config/autostart".
    return std::string(home ? home : "") + "/.config/autostart";
}

std::string MainApp::entryPath() const {
    return autostartDirectory() + "/" + identifier_ + ".desktop";
}

Status MainApp::status() const {
    struct stat entry {};
    // A directory or other non-regular file at the entry path counts as no registration.
    if (::stat(entryPath().c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return Status::notRegistered;
    // Without a simulated Mac nothing holds a login item back.
    const auto reply = macsim::call({{"op", "login.status"}, {"id", identifier_}});
    // A failed call, or any other status, leaves the item enabled.
    if (macsim::ok(reply) && macsim::text(*reply, "status") == "requiresApproval")
        return Status::requiresApproval;
    return Status::enabled;
}

std::optional<Error> MainApp::registerApp() const {
    const auto exec = execArgument(program_);
    // A path with a control character is refused with EINVAL before the directory is created or
    // anything is written.
    if (!exec) return failure(EINVAL, "Cannot start at login from", program_);
    const std::string directory = autostartDirectory();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return failure(error.value(), "Could not create", directory);
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Tovrin\nExec=" + *exec + "\n";
    if (!writeFileAtomically(entryPath(), entry)) return failure(errno, "Could not write", entryPath());
    return std::nullopt;
}

std::optional<Error> MainApp::unregisterApp() const {
    // An entry that is already gone counts as unregistered, so unregistering twice succeeds.
    if (::unlink(entryPath().c_str()) != 0 && errno != ENOENT)
        return failure(errno, "Could not remove", entryPath());
    return std::nullopt;
}

std::optional<std::string> execArgument(std::string_view program) {
    std::string quoted = "\"";
    for (char c : program) {
        const auto byte = static_cast<unsigned char>(c);
        // Only control bytes and DEL are refused; bytes from 0x80 up pass through, so UTF-8 names
        // are kept.
        if (byte < 0x20 || byte == 0x7f) return std::nullopt;
        if (c == '%') {
            // Desktop entries read % as the start of a field code, so a literal percent is
            // doubled.
            quoted += "%%";
            continue;
        }
        // Each of these four would end the quote or be expanded inside it. For a$b the quoted form
        // is "a\$b", and the value below becomes "a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The value is itself an escaped string, where a backslash is written twice.
    std::string value;
    for (char c : quoted)
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return value;
}

} // namespace platform::login
