#pragma once

#include "Logic/History/HistoryLoads.hpp"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>

namespace app {

// Where the history model's loads come from: the day files by default. Both
// are called on worker threads, possibly at the same time.
struct HistorySource {
    std::function<HistoryLoads::Today(Instant now, int thermalLimit)> today;
    std::function<HistoryLoads::Range(HistoryRange range, Instant now, int thermalLimit)> range;

    static HistorySource dayFiles();
};

// The application's one model of the recorded history: today's report, the
// selected range's chart series and report, the number of recorded days and
// the hours the last 24 hours of readings cover. Files are read and analysed
// on worker threads; results are published here, on the main thread. Today
// is reloaded every 900 s of the Mac's time once the first refresh ran, and
// today and the range every 60 s while a window is live.
class HistoryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString range READ rangeName WRITE setRangeName NOTIFY rangeChanged)
    // Today, as the panel's "At 100% today" tile needs it.
    Q_PROPERTY(int todaySamples READ todaySamples NOTIFY todayChanged)
    Q_PROPERTY(QString todayAtFull READ todayAtFull NOTIFY todayChanged)
    Q_PROPERTY(int daysRecorded READ daysRecorded NOTIFY daysRecordedChanged)
    Q_PROPERTY(double sparklineHours READ sparklineHours NOTIFY sparklineHoursChanged)
    // The reports and the series as opaque values for the page rules (JournalRules);
    // rangeReport is null until the first range load.
    Q_PROPERTY(QVariant todayReport READ todayValue NOTIFY todayChanged)
    Q_PROPERTY(QVariant rangeSeries READ rangeSeriesValue NOTIFY rangeSeriesChanged)
    Q_PROPERTY(QVariant rangeReport READ rangeReportValue NOTIFY rangeReportChanged)
    // [{position, label, grid}] along the selected range's chart.
    Q_PROPERTY(QVariantList axisTicks READ axisTicks NOTIFY axisTicksChanged)

  public:
    explicit HistoryModel(QObject* parent = nullptr, HistorySource source = HistorySource::dayFiles());
    ~HistoryModel() override;

    HistoryRange range() const { return range_; }
    // Every assignment reloads the range, even of the range already shown.
    void setRange(HistoryRange range);
    QString rangeName() const;
    void setRangeName(const QString& name); // an unknown name changes nothing

    const DayReport& today() const { return today_; }
    int todaySamples() const;
    QString todayAtFull() const;
    int daysRecorded() const;
    double sparklineHours() const { return sparklineHours_; }
    const ChartSeries& rangeSeries() const { return rangeSeries_; }
    const std::optional<DayReport>& rangeReport() const { return rangeReport_; }
    QVariantList axisTicks() const;
    QVariant todayValue() const;
    QVariant rangeSeriesValue() const;
    QVariant rangeReportValue() const;

    // Reloads today and then the range with the user's heat threshold, and
    // starts the 900 s tick if it does not run yet. Returns at once.
    Q_INVOKABLE void refresh(int thermalLimit);
    // The 60 s tick, while the main window is open.
    Q_INVOKABLE void setLive(bool on);
    bool live() const { return liveTimer_.has_value(); }

    // No load is on its way (tests wait on it).
    bool idle() const { return loadsInFlight_ == 0; }

    static constexpr double tickPeriod = 900; // s of the Mac's time
    static constexpr double livePeriod = 60;

  signals:
    void rangeChanged();
    void todayChanged();
    void daysRecordedChanged();
    void sparklineHoursChanged();
    void rangeSeriesChanged();
    void rangeReportChanged();
    void axisTicksChanged(); // with the range and with its series
    // The readings of the last 24 hours make a day: the notifier may say the
    // journal is ready (it says so once, by its own flag).
    void historyReadyRequested(const QString& summary);

  private:
    void reloadToday(std::function<void()> then);
    void reloadRange();
    void reloadTodayThenRange();
    void publishToday(HistoryLoads::Today load);
    void publishRange(HistoryLoads::Range load);

    HistorySource source_;
    HistoryRange range_ = HistoryRange::day;
    DayReport today_;
    double sparklineHours_ = 0;
    ChartSeries rangeSeries_;
    std::optional<DayReport> rangeReport_;
    std::int64_t daysRecorded_ = 0;
    int thermalLimit_ = 40;
    std::optional<QTimer> timer_;
    std::optional<QTimer> liveTimer_;

    // Loads are numbered: a result older than one already shown, or of a
    // range no longer selected, is dropped, so a slow week load that ends
    // after a switch never shows under "Month".
    std::uint64_t todayLoads_ = 0, todayShown_ = 0;
    std::uint64_t rangeLoads_ = 0, rangeShown_ = 0;
    int loadsInFlight_ = 0;
    QThreadPool pool_;
};

} // namespace app
