#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace platform {
class NotificationCenter;
}

namespace app {

// The application's three user notifications, each posted once and then held
// back by a flag in the user defaults: the limit is not working, macOS has
// closed the way charging is controlled, the battery journal is ready. A
// notification on its way is never posted again meanwhile, so a condition
// seen at every fast poll of a slow server notifies once.
class Notifier : public QObject {
    Q_OBJECT
  public:
    struct System {
        bool pretended = false; // a macOS version is pretended ("TOVRIN_PRETEND_MACOS")
        long long macOSMajor = 0;
    };
    // `center` outlives the notifier.
    Notifier(platform::NotificationCenter& center, System system, QObject* parent = nullptr);

    // The service's verification of the limit; nothing while it has not verified yet.
    void limitState(std::optional<bool> working);
    // True when no limit can be held on this Mac while the service is installed.
    void systemLocked(bool locked);
    // The first full day's one-line summary.
    void historyReady(const QString& summary);

  private:
    struct Once {
        const char* flag;
        bool posting = false;
    };
    // Posts unless its flag is set or it is on its way; sets the flag once
    // the server took it. `stillWanted` says, at that moment, whether the
    // condition still holds (a limit verified again meanwhile re-arms it).
    void postOnce(
        Once Notifier::*once, const QString& title, const QString& body,
        std::function<bool()> stillWanted = [] { return true; });

    platform::NotificationCenter& center_;
    System system_;
    Once limit_{"notifiedLimitNotWorking"};
    Once locked_{"notifiedSystemLocked"};
    Once history_{"notifiedHistoryReady"};
    int limitArmings_ = 0; // counts the re-armings, so a post that outlived one sets no flag
};

} // namespace app
