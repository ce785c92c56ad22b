/*
 * Loads the battery history off the GUI thread and publishes it as properties. There are two kinds
 * of load: today's (with the recorded day count and sparkline hours) and the selected range's,
 * both supplied by HistorySource functions. By default the two share a DayFileCache. Each load
 * gets a rising number; results arrive on the GUI thread through then(this, …), and stale ones are
 * dropped. refresh starts a tick timer that keeps today current, and setLive adds a faster timer
 * that reloads today and then the range. The axis ticks follow from the range, the series and the
 * current time.
 */
#include "Models/HistoryModel.hpp"

#include "Logic/Chart/AxisTicks.hpp"
#include "Logic/History/HistoryStore.hpp"
#include "Models/MacTime.hpp"

#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>
#include <memory>

namespace app {
namespace {

Instant macInstant() {
    return instantFromSeconds(macNow());
}

} // namespace

HistorySource HistorySource::dayFiles() {
    // One cache for both loads: switching the range re-reads only what changed.
    auto cache = std::make_shared<DayFileCache>();
    return {
        [cache](Instant now, int limit) {
            return HistoryLoads::today(now, limit, HistoryStore::directory(), *cache);
        },
        [cache](HistoryRange range, Instant now, int limit) {
            return HistoryLoads::range(range, now, limit, HistoryStore::directory(), *cache);
        },
    };
}

HistoryModel::HistoryModel(QObject* parent, HistorySource source)
    : QObject(parent), source_(std::move(source)) {
    const auto created = macInstant();
    today_.day = created;
    // Until the first range load arrives, the series is an empty span at the moment of creation.
    rangeSeries_.start = rangeSeries_.end = created;
    // Reading and analysing must never compete with drawing.
    pool_.setThreadPriority(QThread::LowPriority);
    connect(this, &HistoryModel::rangeChanged, this, &HistoryModel::axisTicksChanged);
    connect(this, &HistoryModel::rangeSeriesChanged, this, &HistoryModel::axisTicksChanged);
}

HistoryModel::~HistoryModel() {
    // Loads on their way end (their results are dropped with this object).
    pool_.waitForDone();
}

void HistoryModel::setRange(HistoryRange range) {
    if (range_ != range) {
        range_ = range;
        emit rangeChanged();
    }
    // Reloads even when the range is unchanged.
    reloadRange();
}

QString HistoryModel::rangeName() const {
    const auto text = name(range_);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void HistoryModel::setRangeName(const QString& text) {
    // An unknown name is ignored and the range stays as it was.
    if (const auto range = historyRange(text.toStdString())) setRange(*range);
}

int HistoryModel::todaySamples() const {
    // Capped at the largest int so that a huge count cannot overflow the property.
    return static_cast<int>(std::min<std::size_t>(today_.samples.size(), std::numeric_limits<int>::max()));
}

QString HistoryModel::todayAtFull() const {
    return HistoryAnalysis::duration(today_.stress.atFullMinutes);
}

int HistoryModel::daysRecorded() const {
    return static_cast<int>(std::min<std::int64_t>(daysRecorded_, std::numeric_limits<int>::max()));
}

QVariantList HistoryModel::axisTicks() const {
    QVariantList list;
    for (const auto& tick : app::axisTicks(range_, rangeSeries_, macInstant()))
        list.append(QVariantMap{{"position", tick.position}, {"label", tick.label}, {"grid", tick.grid}});
    return list;
}

QVariant HistoryModel::todayValue() const {
    return QVariant::fromValue(today_);
}

QVariant HistoryModel::rangeSeriesValue() const {
    return QVariant::fromValue(rangeSeries_);
}

QVariant HistoryModel::rangeReportValue() const {
    return rangeReport_ ? QVariant::fromValue(*rangeReport_) : QVariant();
}

void HistoryModel::refresh(int thermalLimit) {
    thermalLimit_ = thermalLimit;
    reloadTodayThenRange();
    // The timer is created only once; later calls only update the thermal limit and reload.
    if (timer_) return;
    // Started once and never stopped: the panel's tile stays current all day.
    timer_.emplace();
    timer_->setTimerType(Qt::PreciseTimer);
    connect(&*timer_, &QTimer::timeout, this, [this] { reloadToday({}); });
    timer_->start(timerInterval(tickPeriod));
}

void HistoryModel::setLive(bool on) {
    // Turning live off destroys the timer, which stops it.
    if (on == live()) return;
    if (!on) {
        liveTimer_.reset();
        return;
    }
    liveTimer_.emplace();
    liveTimer_->setTimerType(Qt::CoarseTimer); // a few seconds late is fine
    connect(&*liveTimer_, &QTimer::timeout, this, &HistoryModel::reloadTodayThenRange);
    liveTimer_->start(timerInterval(livePeriod));
}

void HistoryModel::reloadTodayThenRange() {
    reloadToday([this] { reloadRange(); });
}

void HistoryModel::reloadToday(std::function<void()> then) {
    const auto number = ++todayLoads_;
    ++loadsInFlight_;
    // The time and thermal limit are captured at launch on the GUI thread, so a later refresh does
    // not change a load already on its way.
    QtConcurrent::run(&pool_, [load = source_.today, now = macInstant(), limit = thermalLimit_] {
        return load(now, limit);
    }).then(this, [this, number, then = std::move(then)](HistoryLoads::Today result) {
        --loadsInFlight_;
        // Only a result newer than the one last shown is published. If loads 3 and 4 are started
        // and 4 finishes first, 4 is shown and 3 is then dropped.
        if (number > todayShown_) {
            todayShown_ = number;
            publishToday(std::move(result));
        }
        // The follow-up runs even when the result was dropped, so a range reload always follows a
        // today load that had one.
        if (then) then();
    });
}

void HistoryModel::reloadRange() {
    const auto number = ++rangeLoads_;
    ++loadsInFlight_;
    QtConcurrent::run(&pool_, [load = source_.range, range = range_, now = macInstant(),
                               limit = thermalLimit_] {
        return load(range, now, limit);
    }).then(this, [this, number](HistoryLoads::Range result) {
        --loadsInFlight_;
        // Dropped when an older load than the one shown finishes late, or when the range was
        // changed while it ran; the newer load then publishes.
        if (number < rangeShown_ || result.range != range_) return;
        rangeShown_ = number;
        publishRange(std::move(result));
    });
}

void HistoryModel::publishToday(HistoryLoads::Today load) {
    if (!(load.report == today_)) {
        today_ = std::move(load.report);
        emit todayChanged();
    }
    // Each part is compared and announced separately, so only the properties that changed notify.
    if (load.days != daysRecorded_) {
        daysRecorded_ = load.days;
        emit daysRecordedChanged();
    }
    if (load.sparklineHours != sparklineHours_) {
        sparklineHours_ = load.sparklineHours;
        emit sparklineHoursChanged();
    }
    // Asked after every load; the notifier keeps it to once.
    if (HistoryLoads::coversADay(sparklineHours_))
        emit historyReadyRequested(HistoryAnalysis::summaryLine(today_));
}

void HistoryModel::publishRange(HistoryLoads::Range load) {
    if (!(load.series == rangeSeries_)) {
        rangeSeries_ = std::move(load.series);
        emit rangeSeriesChanged();
    }
    if (rangeReport_ != load.report) {
        rangeReport_ = std::move(load.report);
        emit rangeReportChanged();
    }
}

} // namespace app
