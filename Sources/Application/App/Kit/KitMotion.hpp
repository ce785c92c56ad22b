#pragma once

#include "App/Desktop/PortalSetting.hpp"

#include <QObject>
#include <QVariant>

// Whether the desktop asks for reduced motion: its "enable-animations"
// setting, read through the settings portal and followed while it changes.
// Without a portal (no session bus, a desktop without one) motion stays on.
class KitMotion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
  public:
    explicit KitMotion(QObject* parent = nullptr);
    bool reduced() const { return reduced_; }

  signals:
    void reducedChanged();

  private:
    void take(const QVariant& enabled);
    PortalSetting animations_;
    bool reduced_ = false;
};
