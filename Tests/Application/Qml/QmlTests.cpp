// The kit's and the panel's behaviour, offscreen: Qt Quick Test over the QML
// in this directory, with the helpers every engine of the application gets.
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitTypeface.hpp"
#include "JournalScenes.hpp"
#include "LocalZone.hpp"
#include "Models/ChargeSettings.hpp"

#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <memory>

// A key held down as the desktop reports it, which QTest cannot: a press,
// then each repeat as a release and a press marked as repeated, then the release.
class KeyHold : public QObject {
    Q_OBJECT
  public:
    Q_INVOKABLE void hold(QQuickWindow* window, int key, int repeats) {
        const auto send = [&](QEvent::Type type, bool repeated) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), repeated);
            QCoreApplication::sendEvent(window, &event);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
    }
};

class Setup : public QObject {
    Q_OBJECT
    std::unique_ptr<KitAppearance> appearance; // made once the application exists
    KeyHold keyHold;
  public slots:
    void applicationAvailable() {
        KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
        appearance = std::make_unique<KitAppearance>();
        ui::registerTypes(*appearance);
        JournalScenes::registerType();
        // The real settings model, for what only it can give (the diagnostic report).
        qmlRegisterType<app::ChargeSettings>("Tovrin.Test", 1, 0, "ChargeSettings");
        qmlRegisterSingletonInstance("Tovrin.Test", 1, 0, "KeyHold", &keyHold);
    }
    void qmlEngineAvailable(QQmlEngine* engine) { ui::install(*engine); }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const tovrin::test::LocalZone zone(JournalScenes::zone);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A real model reads the Mac's files: an empty system root of its own.
    QTemporaryDir root;
    if (qEnvironmentVariableIsEmpty("TOVRIN_SYSROOT")) qputenv("TOVRIN_SYSROOT", root.path().toLocal8Bit());
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tovrin_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "QmlTests.moc"
