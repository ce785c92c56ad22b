#pragma once

#include <QObject>
#include <QVariantMap>

// Histories for the journal pages' screens and tests, made in memory around
// a fixed afternoon and worked out by the real analysis, bucketing and axis
// code. QML: `JournalScenes.history(name)` gives {today: {todayReport,
// daysRecorded}, day|week|month: {rangeSeries, rangeReport, axisTicks}}.
class JournalScenes : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // "empty", "good" (a calm day under the limit) or "hot" (at 100 % and
    // warm); the week and month repeat the scene's day with variations.
    Q_INVOKABLE static QVariantMap history(const QString& name);

    static void registerType(); // as the QML singleton Tovrin.Fixtures/JournalScenes

    // The zone whose afternoon the scenes are set in. A program that shows
    // them holds it (LocalZone) while it runs, so that its dates and hours are
    // the same on any machine.
    static constexpr const char* zone = "Europe/Paris";

    // Sets the Mac's clock, which the pages read for today's date, to the
    // scenes' afternoon, running on from there. Only for a program with a
    // system root of its own (TOVRIN_SYSROOT); false when it cannot.
    static bool holdTheMacsClock();
};
