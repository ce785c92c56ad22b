#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// `MacActions` in QML: what the This Mac page does to the charge service and
// the system, and the bundle's and the Mac's facts it shows. Each repair takes
// the page's settings model; the page redraws from what the model publishes,
// so nothing here reports back.
class MacActions : public QObject {
    Q_OBJECT
    // The Terminal line that removes a hand-installed service; empty without the uninstaller.
    Q_PROPERTY(QString migrationCommand READ migrationCommand CONSTANT)
    Q_PROPERTY(bool manualInstaller READ manualInstaller CONSTANT)
    // The maker's web site, from the bundle.
    Q_PROPERTY(QString makerSite READ makerSite CONSTANT)

  public:
    using QObject::QObject;

    static QString migrationCommand();
    static bool manualInstaller();
    static QString makerSite();

    // {macName, macModel, macOSVersion, appVersion, build}.
    Q_INVOKABLE static QVariantMap machine();
    // {days, bytes} of the recorded history, read now.
    Q_INVOKABLE static QVariantMap historySummary();

    Q_INVOKABLE static QString report(QObject* settings);
    // The clipboard holds the report and nothing else.
    Q_INVOKABLE static void copyReport(QObject* settings);

    Q_INVOKABLE static void install(QObject* settings);
    Q_INVOKABLE static void reinstall(QObject* settings);
    Q_INVOKABLE static void replace(QObject* settings);
    Q_INVOKABLE static void remove(QObject* settings);
    Q_INVOKABLE static void eraseEverything(QObject* settings);

    Q_INVOKABLE static void openLoginItems();
    Q_INVOKABLE static void openTerminal();
    // Opens a web or mail address; an address that does not parse opens nothing.
    Q_INVOKABLE static bool openLink(const QString& address);
};
