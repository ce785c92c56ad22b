#pragma once

#include <QDBusVariant>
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

  private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

  private:
    void take(const QVariant& enabled);
    bool reduced_ = false;
};
