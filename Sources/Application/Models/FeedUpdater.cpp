/*
 * Runs update checks against an appcast feed with Qt's network classes, one cycle at a time.
 * startCycle sends the GET. take gathers the body up to maxBytes. finishCycle sorts the outcome
 * and tells the delegate. endCycle clears the user-request flag. The automatic-check setting and
 * the time of the last check live in the user defaults. The schedule timer looks for a due
 * background check every schedulePeriod, and the deadline timer aborts a cycle that runs past the
 * timeout.
 */
#include "Models/FeedUpdater.hpp"

#include "Logic/Update/UpdateFacts.hpp"
#include "Models/AppBundle.hpp"
#include "Models/MacTime.hpp"
#include "Models/UserDefaults.hpp"

#include <QCoreApplication>
#include <QNetworkReply>
#include <cmath>

namespace app {
namespace {

const QString automaticKey = QStringLiteral("updates/automatic");
const QString lastCheckKey = QStringLiteral("updates/lastCheck"); // seconds since 1970, the Mac's clock

} // namespace

FeedOptions FeedOptions::fromBundle() {
    FeedOptions options;
    // The environment variable wins over Info.plist; with neither set, the feed stays an empty
    // URL.
    const auto overridden = qEnvironmentVariable("TOVRIN_UPDATE_FEED");
    if (!overridden.isEmpty())
        options.feed = QUrl(overridden);
    else if (const auto feed = bundle::info("TovrinUpdateFeed"))
        options.feed = QUrl(QString::fromStdString(*feed));
    // Falls back to the version Qt reports for the application when the bundle names none.
    options.runningVersion = bundle::info("CFBundleShortVersionString")
                                 .value_or(QCoreApplication::applicationVersion().toStdString());
    return options;
}

FeedUpdater::FeedUpdater(FeedOptions options, UpdateDelegate& delegate, QObject* parent)
    : QObject(parent), options_(std::move(options)), delegate_(delegate) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Aborting fires finished, so finishCycle ends the cycle as unreachable.
        if (reply_) reply_->abort();
    });
    // Its own schedule, whether or not a page is open.
    connect(&schedule_, &QTimer::timeout, this, &FeedUpdater::checkForUpdatesInBackground);
    schedule_.start(timerInterval(schedulePeriod));
}

FeedUpdater::~FeedUpdater() {
    if (reply_) {
        // Disconnected first, so that the abort's finished signal does not reach finishCycle and
        // the delegate during destruction.
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    return userDefaults()->value(automaticKey, true).toBool();
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool on) {
    storeDefault(automaticKey, on);
}

std::optional<Instant> FeedUpdater::lastUpdateCheckDate() const {
    bool ok = false;
    const double seconds = userDefaults()->value(lastCheckKey).toDouble(&ok);
    // A missing or non-numeric stored value, or NaN or infinity, gives no date; backgroundCheckDue
    // then receives nullopt.
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    return instantFromSeconds(seconds);
}

void FeedUpdater::checkForUpdates() {
    startCycle(true);
}

void FeedUpdater::checkForUpdatesInBackground() {
    if (!automaticallyChecksForUpdates()) return;
    if (!backgroundCheckDue(lastUpdateCheckDate(), instantFromSeconds(macNow()))) return;
    startCycle(false);
}

void FeedUpdater::startCycle(bool userInitiated) {
    // A user request that arrives during a background cycle marks that running cycle as
    // user-initiated, so an update it finds is shown.
    userInitiated_ = userInitiated_ || userInitiated;
    if (reply_) return;
    QNetworkRequest request(options_.feed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(options_.maxRedirects);
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    body_.clear();
    tooLong_ = false;
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &FeedUpdater::take);
    connect(reply_, &QNetworkReply::finished, this, &FeedUpdater::finishCycle);
    // The transfer time-out restarts with every byte; this one bounds the whole cycle.
    deadline_.start(options_.timeout);
}

void FeedUpdater::take() {
    if (!reply_ || tooLong_) return;
    // Reads at most one byte past the cap, enough to tell that it was exceeded. With maxBytes
    // 1,048,576 and 1,048,566 bytes held, it asks for up to 11.
    body_ += reply_->read(options_.maxBytes + 1 - body_.size());
    if (body_.size() > options_.maxBytes) {
        tooLong_ = true;
        reply_->abort(); // finishes the cycle
    }
}

void FeedUpdater::finishCycle() {
    // Drains what is still buffered before the reply's state is judged.
    take();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // reply_ is cleared first, so a second finished signal, or a reply that was already deleted
    // (the QPointer is then null), returns here.
    if (!reply) return;
    reply->deleteLater();
    deadline_.stop();
    // Stored after every finished cycle, failures included, so a failing feed is retried only when
    // backgroundCheckDue allows it again.
    userDefaults()->setValue(lastCheckKey, macNow());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || tooLong_ || status < 200 || status > 299) {
        endCycle(UpdateError::feedUnreachable);
        return;
    }
    const auto reading = readAppcast(body_, options_.runningVersion);
    body_.clear();
    if (!reading.readable) {
        endCycle(UpdateError::feedUnreadable);
        return;
    }
    if (!reading.newer) {
        delegate_.updaterFoundNoUpdate();
        endCycle(UpdateError::noUpdate);
        return;
    }
    // Kept before endCycle clears userInitiated_.
    const bool show = userInitiated_;
    delegate_.updaterFoundUpdate(*reading.newer);
    endCycle(std::nullopt);
    // Sent only after the delegate has heard that the cycle ended.
    if (show) emit showUpdate(*reading.newer);
}

void FeedUpdater::endCycle(std::optional<int> error) {
    userInitiated_ = false;
    delegate_.updaterFinishedCycle(error);
}

} // namespace app
