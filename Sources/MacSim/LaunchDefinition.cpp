/*
 * Turns a JSON object into a LaunchDefinition and derives from it, for a given bundle location,
 * the executable path and argument vector. Parsing refuses the whole object when a known key has
 * the wrong type, when label or program is missing, or when a bundle-relative program climbs out
 * of the bundle with "..". The derived methods resolve a relative program against the bundle and
 * substitute the bundle path into arguments.
 */
#include "LaunchDefinition.hpp"

#include "Constants.hpp"

namespace macsim {

namespace {

constexpr std::string_view bundleToken = "{bundle}";

} // namespace

std::string LaunchDefinition::executable(const std::string& bundle) const {
    // Bundle "/Applications/X.app" with program "Contents/MacOS/d" gives
    // "/Applications/X.app/Contents/MacOS/d".
    return program.starts_with('/') ? program : bundle + "/" + program;
}

std::vector<std::string> LaunchDefinition::argv(const std::string& bundle) const {
    std::vector<std::string> out;
    for (const auto& argument : arguments)
        out.push_back(argument == bundleToken ? bundle : argument);
    // With no arguments the vector is just the executable.
    if (out.empty()) out.push_back(executable(bundle));
    return out;
}

std::optional<LaunchDefinition> parseLaunchDefinition(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    LaunchDefinition d;
    // An absent key leaves the field untouched and counts as success; a present non-string fails
    // the whole parse.
    auto text = [&](const char* key, std::string& field) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        if (!it->is_string()) return false;
        field = it->get<std::string>();
        return true;
    };
    std::string absolute;
    if (!text("Label", d.label) || !text("BundleProgram", d.program) || !text("Program", absolute) ||
        !text("StandardErrorPath", d.standardErrorPath))
        return std::nullopt;
    // BundleProgram is kept only when it is non-empty and relative; otherwise Program replaces it,
    // so an absolute BundleProgram with no Program leaves program empty and the next line refuses
    // the object.
    if (d.program.empty() || d.program.starts_with('/')) d.program = absolute;
    if (d.label.empty() || d.program.empty()) return std::nullopt;
    // A bundle's program lives inside the bundle.
    if (!d.program.starts_with('/') &&
        (d.program.starts_with("../") || d.program.find("/../") != std::string::npos))
        return std::nullopt;
    if (auto it = object.find("ProgramArguments"); it != object.end()) {
        // At most limits::maxProgramArguments entries, all strings; one non-string refuses the
        // whole object.
        if (!it->is_array() || it->size() > limits::maxProgramArguments) return std::nullopt;
        for (const auto& argument : *it) {
            if (!argument.is_string()) return std::nullopt;
            d.arguments.push_back(argument.get<std::string>());
        }
    }
    if (auto it = object.find("MachServices"); it != object.end()) {
        if (!it->is_object()) return std::nullopt;
        // Only services whose value is JSON true are kept; false or any other value is skipped.
        for (const auto& [name, on] : it->items())
            if (on == true) d.machServices.push_back(name);
    }
    if (auto it = object.find("KeepAlive"); it != object.end()) {
        // KeepAlive must be a boolean; when absent it stays false.
        if (!it->is_boolean()) return std::nullopt;
        d.keepAlive = it->get<bool>();
    }
    return d;
}

} // namespace macsim
