#pragma once

#include <QString>
#include <cstdint>

namespace app::Spelled {

// A count from zero to twelve as words in the interface language ("three",
// "Three" at the start of a sentence); any other count in digits.
QString count(std::int64_t n, bool capitalized = false);

} // namespace app::Spelled
