/*
 * Turns a bucketed ChartSeries into what the history chart draws. It gives y positions for charge
 * and temperature, the plugged-in bands, the two polylines, axis label places, the hover readout
 * and a sentence for screen readers. Every function works only on its arguments and keeps no
 * state. A position along the span (0…1) is multiplied by the plot width, and a value goes through
 * y(), which flips it because the plot's y grows downward. The lines, the readout and latestDot
 * all depend on drawsLines, so fewer than two buckets yields no line, no dot and no readout.
 */
#include "Logic/Chart/ChartGeometry.hpp"

#include "Logic/Analysis/DayReport.hpp"
#include "Logic/Format/Fmt.hpp"
#include "Logic/Time/LocalCalendar.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace app::ChartGeometry {
namespace {

constexpr double inset = 4;
constexpr double coolest = 20, hottest = 50; // °C
constexpr double edge = 0.001;               // an axis position this close to an end hugs it
constexpr double stillRunning = 0.995;       // a series ending before this shows where it stops
constexpr double boxMargin = 18;             // the readout's centre from the top or bottom edge
constexpr double straightness = 0.01;        // pt: a point this close to a straight run adds nothing

// Maps a 0…1 fraction to a y that grows downward. With height 100, fraction 1 lands at 4 and
// fraction 0 lands at 96.
double y(double fraction, double height) {
    return inset + (1 - fraction) * (height - 2 * inset);
}

// The calendar days a summary speaks of. The day's chart ends at the next
// midnight; a longer range ends at the present moment, which at midnight is the
// first moment of a new day: a week then reaches into seven days, not six.
int spokenDays(const ChartSeries& series) {
    // When daysSpanned gives no count, the span is taken as one day, so the summary then says "the
    // day".
    const int days = calendar::daysSpanned(series.start, series.end).value_or(1);
    // The extra day is added only to multi-day spans that end on a midnight. A one-day count is
    // left as it is.
    return days > 1 && calendar::startOfDay(series.end) == series.end ? days + 1 : days;
}

} // namespace

double percentY(double percent, double height) {
    return y(percent / 100, height);
}

// Example: 35 °C is 15 of the 30 degrees, so y = inset + 0.5·(height − 8). A reading of 10 °C
// clamps to 20 °C and draws on the bottom line.
double temperatureY(double celsius, double height) {
    return y((std::clamp(celsius, coolest, hottest) - coolest) / (hottest - coolest), height);
}

bool drawsLines(const ChartSeries& series) {
    return series.buckets.size() >= 2;
}

// Walks the buckets in time order. A run opens at a plugged bucket that follows an unplugged one
// and closes at the next unplugged bucket, so consecutive plugged buckets extend one run.
std::vector<Run> pluggedRuns(const ChartSeries& series) {
    std::vector<Run> runs;
    std::optional<double> open;
    for (const auto& bucket : series.buckets) {
        if (bucket.plugged && !open) {
            open = bucket.position;
        } else if (!bucket.plugged && open) {
            runs.push_back({*open, bucket.position}); // reaches the first bucket off the adapter
            open.reset();
        }
    }
    // A run still open after the last bucket closes at that bucket's position. If only the last
    // bucket was plugged, the run has zero length, and bandWidth widens it to 1 pt.
    if (open) runs.push_back({*open, series.buckets.back().position});
    return runs;
}

// Example: a run 0.001 long on a 300 pt plot would be 0.3 pt, so it is widened to 1 pt.
double bandWidth(const Run& run, double width) {
    return std::max((run.end - run.start) * width, 1.0);
}

std::vector<Point> chargePoints(const ChartSeries& series, double width, double height) {
    std::vector<Point> points;
    points.reserve(series.buckets.size());
    for (const auto& bucket : series.buckets)
        points.push_back({bucket.position * width, percentY(bucket.pct, height)});
    return points;
}

std::vector<Point> temperaturePoints(const ChartSeries& series, double width, double height) {
    std::vector<Point> points;
    for (const auto& bucket : series.buckets)
        if (bucket.temp) points.push_back({bucket.position * width, temperatureY(*bucket.temp, height)});
    return points;
}

// Makes one pass and tests each middle point against the last kept point and its next neighbour.
// Each dropped point widens the base for the next test, so a long flat stretch collapses to its
// two ends. Example: (0,0), (1,0), (2,0) drop (1,0) and leave (0,0), (2,0).
std::vector<Point> withoutStraightRuns(std::vector<Point> points) {
    if (points.size() < 3) return points;
    std::size_t kept = 0; // points[0…kept] are kept
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point a = points[kept], b = points[i], c = points[i + 1];
        // b's distance from the line a–c, and b between a and c along it.
        const double dx = c.x - a.x, dy = c.y - a.y;
        const double length = std::hypot(dx, dy);
        // The distance uses the cross product divided by the base length. When a and c coincide,
        // it is b's plain distance from a.
        const double off = length > 0 ? std::fabs(dx * (b.y - a.y) - dy * (b.x - a.x)) / length
                                      : std::hypot(b.x - a.x, b.y - a.y);
        const double along = dx * (b.x - a.x) + dy * (b.y - a.y);
        // The projection must fall inside the segment. A collinear point that doubles back past an
        // end is kept.
        const bool between = along >= 0 && along <= length * length;
        if (!(off <= straightness && between)) points[++kept] = b;
    }
    // The last point is always appended after the kept ones. The first point is never overwritten,
    // so both ends survive.
    points[++kept] = points.back();
    points.resize(kept + 1);
    return points;
}

std::optional<Point> latestDot(const ChartSeries& series, double width, double height) {
    if (!drawsLines(series)) return std::nullopt;
    const auto& last = series.buckets.back();
    // A last bucket at 0.995 or beyond counts as reaching the end and gets no dot. On a 24-hour
    // span that is about seven minutes before the end.
    if (!(last.position < stillRunning)) return std::nullopt;
    return Point{last.position * width, percentY(last.pct, height)};
}

// Labels at an end align to that end so their 80 pt frame stays inside the row. At position 0 the
// frame is centred at 40; at 1 it is centred at rowWidth − 40.
LabelPlace axisLabel(double position, double rowWidth) {
    const double half = labelFrameWidth / 2;
    if (position <= edge) return {half, Align::leading};
    if (position >= 1 - edge) return {rowWidth - half, Align::trailing};
    return {position * rowWidth, Align::centre};
}

bool drawsGuide(const AxisTick& tick) {
    return tick.grid && tick.position > edge && tick.position < 1 - edge;
}

std::optional<Readout> readout(const ChartSeries& series, double pointerX, double width, double height) {
    // The negated test also rejects a NaN width before the division below.
    if (!(width > 0) || !drawsLines(series)) return std::nullopt;
    const auto bucket = series.nearest(pointerX / width);
    if (!bucket) return std::nullopt;
    const double span = secondsBetween(series.start, series.end);
    Readout result;
    result.marker = {bucket->position * width, percentY(bucket->pct, height)};
    // The time is rebuilt from the bucket's mean position. On a 24-hour span, position 0.5 is
    // twelve hours after start.
    result.time = timeText(series.start + std::chrono::duration<double>(bucket->position * span), span);
    result.percent = Fmt::percent(std::llround(bucket->pct));
    if (bucket->temp) result.temperature = Fmt::oneDecimal(*bucket->temp) + QStringLiteral(" °C");
    return result;
}

BoxPlace readoutBox(Point marker, double width, double height, double boxWidth) {
    // The box is centred on the marker and then pushed inside the plot. With width 300 and box
    // 100, a marker at 20 gives left = max(−30, 0) = 0, and one at 290 gives min(240, 200) = 200.
    // A box wider than the plot sits at 0.
    const double left = std::min(std::max(marker.x - boxWidth / 2, 0.0), std::max(width - boxWidth, 0.0));
    // A marker in the lower half puts the box's centre 18 pt from the top. A marker in the upper
    // half puts it 18 pt from the bottom.
    const double centreY = marker.y > height / 2 ? boxMargin : height - boxMargin;
    return {left, centreY};
}

QString summary(const ChartSeries& series, std::int64_t atFullMinutes) {
    // The span words are chosen before the reading check, so even the "not enough readings"
    // sentence names its span.
    const int days = spokenDays(series);
    const QString span = days > 1 ? QCoreApplication::translate("Chart", "the last %1 days").arg(days)
                                  : QCoreApplication::translate("Chart", "the day");
    if (!drawsLines(series))
        return QCoreApplication::translate("Chart", "Charge chart of %1: not enough readings yet").arg(span);
    // Finds the lowest and highest mean charge. drawsLines has already ensured at least two
    // buckets, so both iterators point at real buckets.
    const auto [low, high] = std::minmax_element(series.buckets.begin(), series.buckets.end(),
                                                 [](const auto& a, const auto& b) { return a.pct < b.pct; });
    return QCoreApplication::translate("Chart", "Charge chart of %1: between %2 and %3, %4 at 100%")
        .arg(span, Fmt::percent(std::llround(low->pct)), Fmt::percent(std::llround(high->pct)),
             HistoryAnalysis::duration(atFullMinutes));
}

} // namespace app::ChartGeometry
