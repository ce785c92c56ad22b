#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The status of the simulated Mac in words, for people.
namespace macsim {

std::string statusText(const nlohmann::json& status);
std::string statusLine(const nlohmann::json& status); // one line, for --follow
std::string clockText(double secondsSince1970);       // UTC, to the second

} // namespace macsim
