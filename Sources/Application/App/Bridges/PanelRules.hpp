#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// `PanelRules` in QML: the panel's decisions and words, over the values the
// QML binds from the models (so every change of a model re-evaluates them).
class PanelRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // {text, tone, help} of the state line; tone is "held", "moving", "idle", "todo" or "broken".
    Q_INVOKABLE static QVariantMap state(const QVariantMap& facts);
    Q_INVOKABLE static int shownCharge(int statusPct, int batteryPct);

    // {fill, overStart, overWidth, knobX} on a bar `width` wide.
    Q_INVOKABLE static QVariantMap gauge(double width, double charge, double limit);
    // The limit a press at x asks for; −1 while the bar has no width.
    Q_INVOKABLE static int limitAt(double x, double width);
    Q_INVOKABLE static int stepped(double limit, int step);
    Q_INVOKABLE static QString limitText(double limit);

    // [{title, value, accent}] of the reading tiles.
    Q_INVOKABLE static QVariantList tiles(const QVariantMap& facts);

    // {word, dot} of the footer; level is "ok", "off", "todo" or "broken", dot "none", "todo" or "broken".
    Q_INVOKABLE static QVariantMap footer(const QString& level, const QString& summary);

    Q_INVOKABLE static QString topUpCaption();
    Q_INVOKABLE static QString topUpTooltip(bool running, int limit);
};
