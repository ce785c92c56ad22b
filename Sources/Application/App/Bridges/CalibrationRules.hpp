#pragma once

#include <QObject>
#include <QVariantMap>

// `CalibrationRules` in QML: everything the calibration page shows, from the
// settings model's "cal" object and the facts the QML binds.
class CalibrationRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // facts: {statusPct, limit, cycleCount, canReachService, lockActive, macOSMajor}.
    // Gives {running, headline, stateLevel, stateText, detail, failure, startTitle, blocked,
    // startNote, confirmation, measurement: [{label, value, accent, divider}], counter, announcement,
    // stepTitle, reason, soak, soakFraction, soakText, progress, charge, started, startedAt (seconds
    // since 1970, or null), steps: [{number, title, reason, mark}], footnote, history: [rows as
    // measurement], trend}; absent texts are empty.
    Q_INVOKABLE static QVariantMap page(const QVariantMap& cal, const QVariantMap& facts);
    // What is said as the run that began at `startedAt` (as page() gave it) ends.
    Q_INVOKABLE static QString ending(const QVariantMap& cal, const QVariant& startedAt);
};
