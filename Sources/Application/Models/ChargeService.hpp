#pragma once

#include "Platform/ServiceManagement.hpp"

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace app {

// The charge service as a registered system component: its registration
// status, the steps that register, repair and remove it, and the older
// service a person installed by hand in /Library/LaunchDaemons.
class ChargeService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool installed READ installed NOTIFY statusChanged)
    Q_PROPERTY(bool needsMigration READ needsMigration NOTIFY statusChanged)
    Q_PROPERTY(QString migrationCommand READ migrationCommandText CONSTANT)

  public:
    using Status = platform::sm::Status;
    enum class Removal { removed, cancelled, failed };

    explicit ChargeService(QObject* parent = nullptr);

    Status status() const { return status_; }
    int statusValue() const { return static_cast<int>(status_); }
    const std::optional<std::string>& lastError() const { return lastError_; }
    QString lastErrorText() const;

    bool installed() const;
    bool needsMigration() const;
    // The Terminal line that removes a hand-installed service; none without the uninstaller.
    static std::optional<std::string> migrationCommand();
    QString migrationCommandText() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void install();
    Q_INVOKABLE void remove();
    // Restarts an outdated service, or else registers it again.
    QFuture<void> refreshService();
    // Registers the service again so that it runs from this copy.
    QFuture<void> repoint();
    // Unregisters and registers the service again: launchd ends the process
    // that runs (killed if it does not go) and starts a new one.
    QFuture<void> reregister();
    // Removes a hand-installed service with the bundle's uninstaller, as
    // root, after the administrator prompt; the interface keeps running
    // while the prompt is open.
    QFuture<Removal> removeLegacy();

    static bool legacyDefinitionExists();
    static std::optional<std::string> manualInstaller();
    static std::optional<std::string> manualUninstaller();
    // Where the user approves the service.
    Q_INVOKABLE static void openLoginItems();

  signals:
    void statusChanged();
    void lastErrorChanged();

  protected:
    void setLastError(std::optional<std::string> text);
    // Registers the definition; lastError tells how it went.
    void registerStep();
    static std::string explain(const platform::sm::Error& error);
    // The user's sentence in the interface language, from its English text.
    static std::string text(const char* english);
    static std::string missingPart();

  private:
    Status status_ = Status::notRegistered;
    std::optional<std::string> lastError_;
    // The bundle's launch-daemon definition as the system knows it.
    platform::sm::DaemonService daemon_;
};

} // namespace app
