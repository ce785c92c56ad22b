/*
 * Keeps one table of the window's sections, each with its canonical name and translatable title,
 * and a second table of words the command line accepts. name and title look a section up in the
 * first table. appSection accepts only canonical names, while named also takes the older words.
 */
#include "Logic/Shell/AppSection.hpp"

#include <QCoreApplication>
#include <array>
#include <utility>

namespace app {
namespace {

struct Row {
    AppSection section;
    std::string_view name;
    // QT_TRANSLATE_NOOP marks the text for the translation tools; title translates it at run time
    // in the same "AppSection" context.
    const char* title;
};

constexpr std::array<Row, 5> rows{{
    {AppSection::today, "today", QT_TRANSLATE_NOOP("AppSection", "Today")},
    {AppSection::settings, "settings", QT_TRANSLATE_NOOP("AppSection", "Settings")},
    {AppSection::mac, "mac", QT_TRANSLATE_NOOP("AppSection", "This Mac")},
    {AppSection::memory, "memory", QT_TRANSLATE_NOOP("AppSection", "Long memory")},
    {AppSection::calibration, "calibration", QT_TRANSLATE_NOOP("AppSection", "Calibration")},
}};

// Older words still found in scripts and launchers, tried in this order.
constexpr std::array<std::pair<std::string_view, AppSection>, 13> words{{
    {"today", AppSection::today},
    {"journal", AppSection::today},
    {"settings", AppSection::settings},
    {"charge", AppSection::settings},
    {"system", AppSection::settings},
    {"general", AppSection::settings},
    {"automation", AppSection::settings},
    {"mac", AppSection::mac},
    {"advanced", AppSection::mac},
    {"about", AppSection::mac},
    {"memory", AppSection::memory},
    {"calibration", AppSection::calibration},
    {"pilot", AppSection::calibration},
}};

const Row& rowOf(AppSection section) {
    for (const auto& row : rows)
        if (row.section == section) return row;
    // Fallback for a value missing from rows; every enumerator is listed, so it is not reached as
    // written.
    return rows.front();
}

} // namespace

std::string_view name(AppSection section) {
    return rowOf(section).name;
}

std::optional<AppSection> appSection(std::string_view text) {
    for (const auto& row : rows)
        if (row.name == text) return row.section;
    return std::nullopt;
}

QString title(AppSection section) {
    return QCoreApplication::translate("AppSection", rowOf(section).title);
}

std::optional<AppSection> named(std::string_view word) {
    for (const auto& [known, section] : words)
        if (known == word) return section;
    return std::nullopt;
}

AppSection tabOf(AppSection section) {
    // Example: memory maps to today, while settings maps to itself.
    return isSubPage(section) ? AppSection::today : section;
}

bool isSubPage(AppSection section) {
    return section == AppSection::memory || section == AppSection::calibration;
}

} // namespace app
