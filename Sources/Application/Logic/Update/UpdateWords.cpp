/*
 * Puts the update facts into translated words, as a long and a short form.
 */
#include "Logic/Update/UpdateWords.hpp"

#include "Logic/Format/Fmt.hpp"

#include <QCoreApplication>

namespace app::UpdateWords {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateWords", text);
}

} // namespace

// The cases go in a fixed order of priority. Checking turned off outranks a critical release,
// which outranks any available one. A failed check comes next, then the date of the last check.
QString status(const UpdateFacts& u) {
    if (!u.automatic) return tr("Checking is off");
    if (u.critical) return tr("This version should be replaced");
    if (u.available) return tr("Version %1 is available").arg(*u.available);
    if (u.unreachable) return tr("Couldn’t check");
    if (u.lastCheck) return tr("Up to date, checked %1").arg(Fmt::mediumDate(*u.lastCheck));
    return tr("Not checked yet");
}

// Same order as status, but without the date.
QString shortWords(const UpdateFacts& u) {
    if (!u.automatic) return tr("Checking is off");
    if (u.critical) return tr("This version should be replaced");
    if (u.available) return tr("%1 available").arg(*u.available);
    if (u.unreachable) return tr("Couldn’t check");
    if (!u.lastCheck) return tr("Not checked yet");
    return tr("Up to date");
}

} // namespace app::UpdateWords
