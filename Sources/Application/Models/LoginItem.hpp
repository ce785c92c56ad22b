#pragma once

#include "Platform/LoginItem.hpp"

#include <QObject>
#include <QString>
#include <optional>
#include <string>

namespace app {

// The start-at-login switch: the application's own login item as last read,
// and the system's sentence for the last failed change. It never polls; the
// status changes at construction, after `set`, and when a view re-reads it.
class LoginItem : public QObject {
    Q_OBJECT
    // "notRegistered", "enabled", "requiresApproval" or "notFound".
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY statusChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

  public:
    using Status = platform::login::Status;

    explicit LoginItem(QObject* parent = nullptr);
    // A login item for `program` (tests name one of their own).
    LoginItem(platform::login::MainApp app, QObject* parent = nullptr);

    Status status() const { return status_; }
    QString statusName() const;
    bool enabled() const { return status_ == Status::enabled; }
    const std::optional<std::string>& error() const { return error_; }
    QString errorText() const;

    // Registers (true) or unregisters (false), keeps the error's text or
    // clears it, and re-reads what the system holds.
    Q_INVOKABLE void set(bool on);
    // Reads the system's status again.
    Q_INVOKABLE void refresh();

  signals:
    void statusChanged();
    void errorChanged();

  private:
    platform::login::MainApp app_;
    Status status_ = Status::notRegistered;
    std::optional<std::string> error_;
};

} // namespace app
