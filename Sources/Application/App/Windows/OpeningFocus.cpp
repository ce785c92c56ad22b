/*
 * Attaches to a window a watcher that waits for the first activation after each show and then
 * moves the keyboard focus, unless a Tab-focusable item other than the content item already holds
 * it. The target is the first visible, enabled, Tab-focusable item marked defaultAction, found
 * depth-first, or else the first item in the content's focus chain.
 */
#include "App/Windows/OpeningFocus.hpp"

#include <QQuickItem>
#include <QQuickWindow>

namespace ui {

namespace {

bool usable(const QQuickItem* item) {
    return item->isVisible() && item->isEnabled();
}

QQuickItem* defaultButton(QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
        if (!usable(child)) continue;
        // A hidden or disabled item is skipped with its whole subtree, and the first match in
        // child order wins.
        if (child->property("defaultAction").toBool() && child->activeFocusOnTab()) return child;
        if (QQuickItem* found = defaultButton(child)) return found;
    }
    return nullptr;
}

void giveFocus(QQuickWindow& window) {
    QQuickItem* content = window.contentItem();
    const QQuickItem* focused = window.activeFocusItem();
    if (focused && focused != content && focused->activeFocusOnTab()) return;
    QQuickItem* first = defaultButton(content);
    // With no default button, the focus goes to the first item in the tab chain; if the chain
    // holds only the content item, nothing is focused.
    if (!first) first = content->nextItemInFocusChain(true);
    if (first && first != content) first->forceActiveFocus(Qt::ActiveWindowFocusReason);
}

// Owned by its window: whether it was shown and not yet active since.
class OpeningWatch : public QObject {
  public:
    explicit OpeningWatch(QQuickWindow& window) : QObject(&window) {
        // Hiding clears the flag, so an activation while hidden does nothing, and each new show
        // arms it again.
        connect(&window, &QWindow::visibleChanged, this, [this](bool visible) { pending_ = visible; });
        connect(&window, &QWindow::activeChanged, this, [this, &window] {
            if (!pending_ || !window.isActive()) return;
            pending_ = false;
            giveFocus(window);
        });
    }

  private:
    bool pending_ = false;
};

} // namespace

void focusOnOpening(QQuickWindow& window) {
    // The watch is parented to the window and dies with it; calling this twice attaches two
    // watches.
    new OpeningWatch(window);
}

} // namespace ui
