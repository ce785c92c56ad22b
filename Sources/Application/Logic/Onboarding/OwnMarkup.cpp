/*
 * Escapes the text for HTML, then toggles bold at each double-asterisk marker and closes any tag
 * still open at the end.
 */
#include "Logic/Onboarding/OwnMarkup.hpp"

namespace app::onboarding {

QString boldMarkup(const QString& ownText) {
    // Escaping first leaves the asterisks unchanged, since toHtmlEscaped changes only <, >, & and
    // ".
    const QString escaped = ownText.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size() + 16);
    bool open = false;
    qsizetype from = 0;
    for (qsizetype at = escaped.indexOf(QLatin1String("**")); at >= 0;
         at = escaped.indexOf(QLatin1String("**"), from)) {
        out += escaped.mid(from, at - from);
        out += open ? QLatin1String("</b>") : QLatin1String("<b>");
        open = !open;
        from = at + 2;
    }
    out += escaped.mid(from);
    // An odd number of markers leaves bold open and it is closed here: "a **b" gives "a <b>b</b>".
    if (open) out += QLatin1String("</b>");
    return out;
}

} // namespace app::onboarding
