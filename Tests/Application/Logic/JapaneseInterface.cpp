#include "Logic/Format/Fmt.hpp"

// These tests read the Japanese rules of assembled texts.
namespace {
const bool japanese = app::Fmt::useLanguage(QStringLiteral("ja"));
}
