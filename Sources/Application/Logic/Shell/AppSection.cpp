#include "Logic/Shell/AppSection.hpp"

#include <array>
#include <utility>

namespace app {
namespace {

constexpr std::array<std::pair<AppSection, std::string_view>, 5> names{{
    {AppSection::today, "today"},
    {AppSection::settings, "settings"},
    {AppSection::mac, "mac"},
    {AppSection::memory, "memory"},
    {AppSection::calibration, "calibration"},
}};

} // namespace

std::string_view name(AppSection section) {
    for (const auto& [value, text] : names)
        if (value == section) return text;
    return "today";
}

std::optional<AppSection> appSection(std::string_view text) {
    for (const auto& [value, known] : names)
        if (known == text) return value;
    return std::nullopt;
}

} // namespace app
