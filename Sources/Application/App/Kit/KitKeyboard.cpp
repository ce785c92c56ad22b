/*
 * Watches the application's input to decide whether focus rings show, and hands the slider,
 * neighbour and scroll arithmetic to app::Keyboard for QML. inputOf sorts an event into a modifier
 * press, another key press or a pointer press; the filter passes that with the current state to
 * ringsShown, and setRings emits only on a change. scrollPage reads a Flickable's geometry by
 * property name and writes back the new contentY.
 */
#include "App/Kit/KitKeyboard.hpp"

#include "Logic/Kit/Keyboard.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <optional>

namespace {

using Input = app::Keyboard::Input;

// Any other event, key releases included, yields nothing and leaves the rings as they are.
std::optional<Input> inputOf(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
        switch (static_cast<const QKeyEvent&>(event).key()) {
        // A lone modifier press is its own kind of input; what it does to the rings is left to
        // ringsShown.
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return Input::modifier;
        default:
            return Input::key;
        }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return Input::pointer;
    default:
        return std::nullopt;
    }
}

} // namespace

KitKeyboard::KitKeyboard(QObject* parent) : QObject(parent) {
    // Without an application instance no filter is installed, and the rings change only through
    // setRings.
    if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

void KitKeyboard::setRings(bool shown) {
    if (shown == rings_) return;
    rings_ = shown;
    emit ringsChanged();
}

int KitKeyboard::sliderStep(int key) {
    return app::Keyboard::sliderStep(key);
}

int KitKeyboard::neighbour(int from, int count, int step) {
    return app::Keyboard::neighbour(from, count, step);
}

double KitKeyboard::scrolledToShow(double contentY, double viewHeight, double contentHeight, double top,
                                   double bottom) {
    return app::Keyboard::scrolledToShow(contentY, viewHeight, contentHeight, top, bottom);
}

bool KitKeyboard::scrollPage(QObject* page, int key, int modifiers) {
    // A null page takes no key.
    if (!page) return false;
    const auto y = app::Keyboard::pageScrolled(key, modifiers, page->property("contentY").toDouble(),
                                               page->property("height").toDouble(),
                                               page->property("contentHeight").toDouble());
    // pageScrolled returns nothing for a key that does not scroll; contentY is then left alone and
    // false tells the caller the key was not the page's.
    if (y) page->setProperty("contentY", *y);
    return y.has_value();
}

bool KitKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // Only what reaches a window: the same press comes by again for the item it lands on.
    if (watched->isWindowType())
        if (const auto input = inputOf(*event)) setRings(app::Keyboard::ringsShown(rings_, *input));
    return QObject::eventFilter(watched, event);
}
