#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// `JournalRules` in QML: the words and the chart geometry of the Today and
// Long memory pages, over the history model's reports and series (opaque
// values the QML passes back as it got them) and the facts the QML binds.
class JournalRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // facts: {limit, thermalLimit, cycleCount, healthPercent, daysRecorded, protectedSeconds}.
    // Both give {headline, sentence, insights: [{icon, title, body}]}.
    Q_INVOKABLE static QVariantMap today(const QVariant& report, const QVariantMap& facts);
    Q_INVOKABLE static QVariantMap memory(const QVariant& rangeReport, const QVariant& todayReport,
                                          const QString& range, const QVariantMap& facts);

    // The plot of `series` at width × height: {lines, bands: [{x, width}], guides: [x], limitY,
    // charge, area, temperature (point lists), dot: {x, y} or null}.
    Q_INVOKABLE static QVariantMap plot(const QVariant& series, int limit, const QVariantList& axis,
                                        double width, double height);
    // [{text, x, align}] of the axis row, `width` wide; align is "leading", "centre" or "trailing".
    Q_INVOKABLE static QVariantList axisLabels(const QVariantList& axis, double width);
    // [{text, y}] of the two value columns.
    Q_INVOKABLE static QVariantList percentScale(double height);
    Q_INVOKABLE static QVariantList temperatureScale(double height);
    // The hovered moment {x, y, time, percent, temperature}; empty when no bucket is near.
    Q_INVOKABLE static QVariantMap readout(const QVariant& series, double pointerX, double width,
                                           double height);
    // {left, centreY} of a readout box `boxWidth` wide.
    Q_INVOKABLE static QVariantMap readoutBox(double x, double y, double width, double height,
                                              double boxWidth);
    // The chart's one sentence for screen readers, with the report's time at 100 %.
    Q_INVOKABLE static QString summary(const QVariant& series, const QVariant& report);
};
