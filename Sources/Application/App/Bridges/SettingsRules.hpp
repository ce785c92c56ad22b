#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// `SettingsRules` in QML: the Settings page's offers, selections, geometry
// and words, over the values the page binds from the models (so a change of
// any of them re-evaluates what depends on it).
class SettingsRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // {kind, text}: kind "none", "lock" or "native".
    Q_INVOKABLE static QVariantMap banner(bool lockActive, bool usesNative, int macOSMajor,
                                          const QVariant& nativeFloor, int limit);

    // The resting bar: {inner, knobX, fillWidth, bandStart, bandWidth, hatchX} on an area `width` wide.
    Q_INVOKABLE static QVariantMap restingBar(double width, double limit, int rest);
    Q_INVOKABLE static double markerX(double rowWidth, double limit, int rest);
    // The limit a press at x asks for; −1 for none.
    Q_INVOKABLE static int barLimitAt(double x, double width);
    Q_INVOKABLE static int barStepped(double limit, int step);

    // The choices: [{value, label, recommended, help}] and the selected value (null for none).
    Q_INVOKABLE static QVariantList profileOptions();
    Q_INVOKABLE static QVariant profileSelection(int limit);
    Q_INVOKABLE static QVariantList restingOptions(int limit);
    Q_INVOKABLE static QVariantList pauseOptions();
    Q_INVOKABLE static int pauseSelection(int thermalLimit);
    Q_INVOKABLE static QVariantList topUpOptions();
    Q_INVOKABLE static int topUpSelection(int hours);
    // [{value, label}] of the pop-up choices.
    Q_INVOKABLE static QVariantList blinkOptions();
    Q_INVOKABLE static double blinkSelection(double seconds);
    Q_INVOKABLE static QVariantList retentionOptions();
    Q_INVOKABLE static int retentionSelection(int days);
    // A segment's tooltip, with " · Recommended" on the recommended one.
    Q_INVOKABLE static QString segmentHelp(const QString& help, bool recommended);
    Q_INVOKABLE static QString recommendedWord();

    // The limit card's words.
    Q_INVOKABLE static QString limitOff();
    Q_INVOKABLE static QString limitDescription(bool enabled, int limit);
    Q_INVOKABLE static QString restingField();
    Q_INVOKABLE static QString restingHelp(bool usesNative, int macOSMajor, int limit);
    Q_INVOKABLE static QString limitSwitchHelp();

    // The cards' words.
    Q_INVOKABLE static QString dischargeDetail(bool supported);
    Q_INVOKABLE static QString dischargeHelp(bool supported);
    Q_INVOKABLE static QString thermalHelp(const QVariant& batteryCelsius, const QVariant& serviceCelsius);
    // {kind, text}: kind "unsupported", "blink" or "leftToMacOS".
    Q_INVOKABLE static QVariantMap lightDetail(bool supported, bool on);
    Q_INVOKABLE static QString lightHelp(bool supported);
    Q_INVOKABLE static QString topUpHelp();

    // The strip's words. {kind, text}: kind "approval", "error", "withTheMac" or "byHand".
    Q_INVOKABLE static QVariantMap startupDetail(const QString& status, const QString& error);
    // {status, short} from {automatic, critical, available, unreachable, lastCheck}.
    Q_INVOKABLE static QVariantMap updateWords(const QVariantMap& facts);
    Q_INVOKABLE static QString updatesHelp(const QString& status, const QString& host);
    Q_INVOKABLE static QString checkLink(bool checking);
};
