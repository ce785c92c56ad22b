#include "Logic/Format/Fmt.hpp"

// These tests read English texts, whatever the machine's languages are.
namespace {
const bool english = app::Fmt::useLanguage(QStringLiteral("en"));
}
