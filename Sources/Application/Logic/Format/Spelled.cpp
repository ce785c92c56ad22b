/*
 * Spells small counts in the interface locale through ICU's spell-out rules, and falls back to
 * digits when the rules cannot be built or give no text.
 */
#include "Logic/Format/Spelled.hpp"

#include "Logic/Format/Fmt.hpp"

#include <unicode/rbnf.h>

namespace app::Spelled {

QString count(std::int64_t n, bool capitalized) {
    const QString digits = QString::number(static_cast<qlonglong>(n));
    // Only 0 to 12 are spelled, so 13 and -1 come back as "13" and "-1".
    if (n < 0 || n > 12) return digits;
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat format(icu::URBNF_SPELLOUT, Fmt::locale(), status);
    QString words = digits;
    if (U_SUCCESS(status)) {
        icu::UnicodeString text;
        format.format(static_cast<int32_t>(n), text);
        if (!text.isEmpty()) words = Fmt::fromIcu(text);
    }
    return capitalized ? Fmt::upperFirst(words) : words;
}

} // namespace app::Spelled
