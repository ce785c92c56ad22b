#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// `MacRules` in QML: the This Mac page's verdict, lamps, details and
// troubleshooting facts, over the values the page binds from its models (so
// every change of a model re-evaluates them).
class MacRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // {level, headline, subline, headFix, firstProblem, lamps: [...], details: {piece: {...}}}.
    Q_INVOKABLE static QVariantMap page(const QVariantMap& facts);
    // {tovrin, daemon, mechanism, keys, discharge, history, reportHelp, reportButton, removal}.
    Q_INVOKABLE static QVariantMap troubleshooting(const QVariantMap& facts);
    // The piece to show once the first problem became `firstProblem` ("" for none).
    Q_INVOKABLE static QString follow(const QString& selected, const QString& firstProblem);
    // {website, privacy, mail} from the maker's site.
    Q_INVOKABLE static QVariantMap links(const QString& site);
};
