#pragma once

#include "Logic/Time/Instant.hpp"
#include "Logic/Update/Appcast.hpp"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>
#include <string>

namespace app {

// What the updater tells its delegate about each update cycle: an update was
// found, or none was, and then the cycle ended, with an error code unless it
// found one (`UpdateError`).
class UpdateDelegate {
  public:
    virtual void updaterFoundUpdate(const UpdateItem& item) = 0;
    virtual void updaterFoundNoUpdate() = 0;
    virtual void updaterFinishedCycle(std::optional<int> error) = 0;

  protected:
    ~UpdateDelegate() = default;
};

struct FeedOptions {
    QUrl feed;
    std::string runningVersion;
    // Bounds on one check: whatever the server does, the cycle ends.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    qint64 maxBytes = 1 << 20; // a real feed is a few kilobytes
    int maxRedirects = 5;

    // The feed named by the bundle's Info.plist ("TovrinUpdateFeed"), or by
    // TOVRIN_UPDATE_FEED when set; the version the bundle says it is.
    static FeedOptions fromBundle();
};

// Tovrin's small update framework: it reads the feed over HTTP(S), keeps the
// automatic-check setting and the date of the last check in the application's
// own settings, and checks by itself at most once a day while automatic
// checks are on. It never downloads or runs a release: a check the user asked
// for that finds one asks for the window that offers its page in the browser.
class FeedUpdater : public QObject {
    Q_OBJECT
  public:
    FeedUpdater(FeedOptions options, UpdateDelegate& delegate, QObject* parent = nullptr);
    ~FeedUpdater() override;

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    std::optional<Instant> lastUpdateCheckDate() const;

    // A check the user asked for; joins a cycle already on its way.
    void checkForUpdates();
    // Only while automatic checks are on, and only once a day.
    void checkForUpdatesInBackground();
    bool sessionInProgress() const { return reply_ != nullptr; }

    const FeedOptions& options() const { return options_; }

    static constexpr double schedulePeriod = 3600; // s of the Mac's time between looks at the date

  signals:
    void showUpdate(const app::UpdateItem& item);

  private:
    void startCycle(bool userInitiated);
    void take();
    void finishCycle();
    void endCycle(std::optional<int> error);

    FeedOptions options_;
    UpdateDelegate& delegate_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool tooLong_ = false;
    bool userInitiated_ = false;
    QTimer deadline_;
    QTimer schedule_;
};

} // namespace app

Q_DECLARE_METATYPE(app::UpdateItem)
