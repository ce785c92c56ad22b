/*
 * Wraps the platform login item for the running application. It keeps the last status read and the
 * last failure's text, and emits a signal only when one of them actually changes. `set` registers
 * or unregisters and then re-reads the status, and `refresh` is the one place the status is
 * written.
 */
#include "Models/LoginItem.hpp"

#include "Platform/CodeSignature.hpp"

#include <QCoreApplication>

namespace app {

// The default item names the application by its code-signing identifier and the path of the
// running executable.
LoginItem::LoginItem(QObject* parent)
    : LoginItem(platform::login::MainApp(std::string(platform::codesign::applicationIdentifier),
                                         QCoreApplication::applicationFilePath().toStdString()),
                parent) {}

LoginItem::LoginItem(platform::login::MainApp app, QObject* parent) : QObject(parent), app_(std::move(app)) {
    refresh();
}

QString LoginItem::statusName() const {
    switch (status_) {
    case Status::enabled:
        return QStringLiteral("enabled");
    case Status::requiresApproval:
        return QStringLiteral("requiresApproval");
    case Status::notFound:
        return QStringLiteral("notFound");
    case Status::notRegistered:
        break;
    }
    // notRegistered, and any value outside the listed enumerators, ends up here.
    return QStringLiteral("notRegistered");
}

QString LoginItem::errorText() const {
    return error_ ? QString::fromStdString(*error_) : QString();
}

void LoginItem::set(bool on) {
    const auto failure = on ? app_.registerApp() : app_.unregisterApp();
    std::optional<std::string> error;
    if (failure) error = failure->description;
    // Comparing the optionals means a repeated identical failure, or a success after a success,
    // emits nothing.
    if (error != error_) {
        error_ = std::move(error);
        emit errorChanged();
    }
    // After a failure too: a switch bound to the status springs back to what the system holds.
    refresh();
}

void LoginItem::refresh() {
    const Status status = app_.status();
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

} // namespace app
