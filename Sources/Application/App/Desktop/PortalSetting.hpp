#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// One setting of the desktop's settings portal (org.freedesktop.portal.Settings
// on the session bus), read once and then followed while it changes. Without a
// portal, or with one that does not know the setting, it never says anything.
class PortalSetting : public QObject {
    Q_OBJECT
  public:
    PortalSetting(QString group, QString key, QObject* parent = nullptr);

  signals:
    // The setting's plain value, out of the portal's variants.
    void read(const QVariant& value);

  private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    QString group_;
    QString key_;
};
