#pragma once

#include "Logic/Shell/DockPolicy.hpp"

#include <QObject>

class QWindow;

// The Dock icon policy over the application's own windows. Linux has no Dock:
// the policy the application would take is kept as its state, and becoming
// regular brings its ordinary window forward, as taking the icon does on the Mac.
class DockPresence : public QObject {
    Q_OBJECT
  public:
    static DockPresence& shared();

    // Decides once the event loop is back, so that a window being shown or
    // closed has finished doing so when the windows are counted.
    static void update();

    app::dock::Policy policy() const { return policy_; }

    // Ordinary windows and dialogs sit at the normal level; pop-ups (the
    // tray's drop-down), tool windows and anything kept on top float above it.
    static int level(const QWindow& window);

  signals:
    void policyChanged();

  private:
    using QObject::QObject;
    void decide();

    app::dock::Policy policy_ = app::dock::Policy::accessory;
};
