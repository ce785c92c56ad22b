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
// its repeats, then the release, each press met first as the override a
// shortcut would take. The repeats come in one of the forms the application meets:
//   "toolkit"     each as a release and a press the toolkit marks as repeated;
//   "busy"        the same pairs unmarked, as the toolkit reports them when the
//                 press was not queued yet: a release and a press of one instant;
//   "detectable"  presses alone, as under the server's detectable repeat.
// Like the server's, the events carry a scan code and milliseconds, 40 apart.
class KeyHold : public QObject {
    Q_OBJECT
  public:
    Q_INVOKABLE void hold(QQuickWindow* window, int key, int repeats,
                          const QString& form = QStringLiteral("toolkit")) {
        // One scan code a key, none of them 0 (which is no key's).
        const auto scanCode = quint32(8 + (key & 0x7f));
        const bool marked = form == QLatin1String("toolkit");
        const bool released = form != QLatin1String("detectable");
        const auto send = [&](QEvent::Type type, bool repeated) {
            QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, QString(), repeated);
            event.setTimestamp(time_);
            QCoreApplication::sendEvent(window, &event);
        };
        const auto press = [&](bool repeated) {
            send(QEvent::ShortcutOverride, repeated);
            send(QEvent::KeyPress, repeated);
            // What the press opened opens before the next event, as it would between the server's.
            QCoreApplication::processEvents();
        };
        time_ += 1000;
        press(false);
        time_ += 500;
        for (int i = 0; i < repeats; ++i) {
            time_ += 40;
            if (released) send(QEvent::KeyRelease, marked);
            press(marked);
        }
        time_ += 30;
        send(QEvent::KeyRelease, false);
        QCoreApplication::processEvents();
    }

  private:
    ulong time_ = 0;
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
