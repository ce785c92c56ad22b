#include "App/Engine/UiSetup.hpp"

#include "App/Accessibility/AccessibleItems.hpp"
#include "App/Bridges/ArrivalRules.hpp"
#include "App/Bridges/CalibrationRules.hpp"
#include "App/Bridges/JournalRules.hpp"
#include "App/Bridges/MacActions.hpp"
#include "App/Bridges/MacRules.hpp"
#include "App/Bridges/PanelRules.hpp"
#include "App/Bridges/SettingsRules.hpp"
#include "App/Desktop/Clipboard.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitFlame.hpp"
#include "App/Kit/KitKeyboard.hpp"
#include "App/Kit/KitMotion.hpp"
#include "App/Kit/KitTypeface.hpp"
#include "App/Kit/ShadowImages.hpp"
#include "App/Kit/SymbolImages.hpp"
#include "App/Shell/Route.hpp"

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
