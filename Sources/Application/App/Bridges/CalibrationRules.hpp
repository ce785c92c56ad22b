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
    // stepTitle, reason, soak, soakFraction, soakText, progress, charge, started, steps: [{number, title,
    // reason, mark}], footnote, history: [rows as measurement], trend}; absent texts are empty.
    Q_INVOKABLE static QVariantMap page(const QVariantMap& cal, const QVariantMap& facts);
};
