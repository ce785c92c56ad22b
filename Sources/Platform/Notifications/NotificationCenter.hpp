#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace platform {

// User notifications as the Mac's notification centre offers them, here over
// the desktop's notification server (org.freedesktop.Notifications on the
// session bus). Answers come later, from the event loop of the thread that
// asked; a server that never answers counts as a refusal after `timeout`.
class NotificationCenter : public QObject {
    Q_OBJECT
  public:
    explicit NotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                QObject* parent = nullptr);

    // Granted when a notification server answers.
    void requestAuthorization(std::function<void(bool granted)> done);
    // Shown at once with nothing but its title and body; true when the server took it.
    void add(const QString& title, const QString& body, std::function<void(bool added)> done);

  private:
    void call(const QString& method, const QVariantList& arguments, std::function<void(bool answered)> done);

    QDBusConnection bus_;
    std::chrono::milliseconds timeout_;
};

} // namespace platform
