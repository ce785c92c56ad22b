#pragma once

#include "App/Kit/KitHeldKeys.hpp"

#include <QObject>

// The keyboard's part in the kit: whether focused controls wear their ring
// (after a key, not after a click: one watch of the application's input for
// every window), that a held key presses once (KitHeldKeys), and where an
// arrow key takes a row of choices.
class KitKeyboard : public QObject {
    Q_OBJECT
    // Written by the screens program, which draws a ring without a keyboard.
    Q_PROPERTY(bool rings READ rings WRITE setRings NOTIFY ringsChanged)
  public:
    explicit KitKeyboard(QObject* parent = nullptr);
    bool rings() const { return rings_; }
    void setRings(bool shown);
    Q_INVOKABLE static int sliderStep(int key);
    Q_INVOKABLE static int neighbour(int from, int count, int step);
    Q_INVOKABLE static double scrolledToShow(double contentY, double viewHeight, double contentHeight,
                                             double top, double bottom);
    // Scrolls `page` (a Flickable) for a key its focused control left unused;
    // whether the key was one of the page's.
    Q_INVOKABLE static bool scrollPage(QObject* page, int key, int modifiers);

  signals:
    void ringsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool rings_ = false;
    KitHeldKeys heldKeys_{this};
};
