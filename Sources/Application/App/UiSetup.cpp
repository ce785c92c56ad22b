#include "App/UiSetup.hpp"

#include "App/AccessibleItems.hpp"
#include "App/ArrivalRules.hpp"
#include "App/CalibrationRules.hpp"
#include "App/Clipboard.hpp"
#include "App/JournalRules.hpp"
#include "App/KitAppearance.hpp"
#include "App/KitFlame.hpp"
#include "App/KitKeyboard.hpp"
#include "App/KitMotion.hpp"
#include "App/KitTypeface.hpp"
#include "App/MacActions.hpp"
#include "App/MacRules.hpp"
#include "App/PanelRules.hpp"
#include "App/Route.hpp"
#include "App/SettingsRules.hpp"
#include "App/ShadowImages.hpp"
#include "App/SymbolImages.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace ui {

namespace {

template <typename T> void singleton(const char* name) {
    qmlRegisterSingletonType<T>("Tovrin.Bridge", 1, 0, name,
                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new T; });
}

// The application's watch; made again for an application made after the first had ended.
KitKeyboard* keyboardWatch() {
    static QPointer<KitKeyboard> keyboard;
    if (!keyboard) keyboard = new KitKeyboard(QCoreApplication::instance());
    return keyboard;
}

} // namespace

void registerTypes(KitAppearance& appearance) {
    installAccessibleItems();
    static KitAppearance* shared = nullptr;
    shared = &appearance;
    // One appearance for every engine; none of them owns it.
    qmlRegisterSingletonType<KitAppearance>(
        "Tovrin.Bridge", 1, 0, "Appearance", [](QQmlEngine*, QJSEngine*) -> QObject* {
            QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
            return shared;
        });
    // One reader of the desktop's motion setting for the process.
    qmlRegisterSingletonType<KitMotion>(
        "Tovrin.Bridge", 1, 0, "Motion", [](QQmlEngine*, QJSEngine*) -> QObject* {
            static KitMotion* const motion = new KitMotion(QCoreApplication::instance());
            QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
            return motion;
        });
    // One watch of the keyboard and the pointer for the process: a ring shown
    // in one window is shown in the next one the keys move to. Made now, not
    // when a ring first asks: a ring asks only once its control has the focus,
    // and the key that gave it the focus must already count.
    keyboardWatch();
    qmlRegisterSingletonType<KitKeyboard>(
        "Tovrin.Bridge", 1, 0, "Keyboard", [](QQmlEngine*, QJSEngine*) -> QObject* {
            KitKeyboard* keyboard = keyboardWatch();
            QJSEngine::setObjectOwnership(keyboard, QJSEngine::CppOwnership);
            return keyboard;
        });
    singleton<KitTypeface>("Typeface");
    singleton<KitFlame>("Flame");
    singleton<PanelRules>("PanelRules");
    singleton<SettingsRules>("SettingsRules");
    singleton<ArrivalRules>("ArrivalRules");
    singleton<Clipboard>("Clipboard");
    singleton<JournalRules>("JournalRules");
    singleton<CalibrationRules>("CalibrationRules");
    // The main window's route; scenes and tests make their own.
    qmlRegisterType<Route>("Tovrin.Bridge", 1, 0, "Route");
    singleton<MacRules>("MacRules");
    singleton<MacActions>("MacActions");
}

void install(QQmlEngine& engine) {
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImages);
    engine.addImageProvider(QStringLiteral("shadow"), new ShadowImages);
}

} // namespace ui
