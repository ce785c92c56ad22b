#include "Logic/Format/Fmt.hpp"

// Set by CMake: TZ=Europe/Paris, a zone with summer time (last Sundays of March
// and October). English texts.
namespace {
const bool english = app::Fmt::useLanguage(QStringLiteral("en"));
}
