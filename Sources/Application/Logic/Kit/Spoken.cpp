#include "Logic/Kit/Spoken.hpp"

#include <QCoreApplication>
#include <QRegularExpression>

namespace app {

namespace {

QString tr(const char* english, const char* comment) {
    return QCoreApplication::translate("Spoken", english, comment);
}

} // namespace

QString spoken(const QString& shown) {
    // A separator drawn alone (between two figures of a row) is nothing to say.
    static const QRegularExpression alone(QStringLiteral("^\\s*[\u00B7\u2192\u25B8\u2013]\\s*$"));
    if (alone.match(shown).hasMatch()) return {};

    // Each symbol with the spaces around it, so that the words keep one space between them.
    static const QRegularExpression dot(QStringLiteral("\\s*\u00B7\\s*"));
    static const QRegularExpression arrow(QStringLiteral("\\s*\u2192\\s*"));
    static const QRegularExpression path(QStringLiteral("\\s*\u25B8\\s*"));
    static const QRegularExpression range(QStringLiteral("(\\d%?)\\s*\u2013\\s*(\\d)"));
    static const QRegularExpression info(QStringLiteral("\u24D8"));

    QString said = shown;
    said.replace(dot, QStringLiteral(", "));
    said.replace(arrow, tr(" to ", "said for an arrow: Charging \u2192 80%"));
    said.replace(path, tr(", then ", "said for a menu path: System Settings \u25B8 Battery"));
    said.replace(range,
                 QStringLiteral("\\1") + tr(" to ", "said for a range: 60\u201380%") + QStringLiteral("\\2"));
    said.replace(info, tr("info button", "macOS's small \u24D8 button"));
    return said;
}

} // namespace app
