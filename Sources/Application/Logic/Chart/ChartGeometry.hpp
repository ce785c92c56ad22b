#pragma once

#include "Logic/Chart/AxisTicks.hpp"
#include "Logic/Chart/ChartSeries.hpp"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Where the history chart draws what: positions in the plot's own points, for
// a plot `width` wide and `height` high. Values are drawn 4 pt inside the top
// and the bottom edge; temperatures on their own 20…50 °C scale.
namespace app::ChartGeometry {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// A plugged-in stretch, as positions along the span.
struct Run {
    double start = 0;
    double end = 0;
    bool operator==(const Run&) const = default;
};

enum class Align { leading, centre, trailing };

// An axis label's 80 pt frame: its centre along the row and its text alignment.
struct LabelPlace {
    double centre = 0;
    Align align = Align::centre;
    bool operator==(const LabelPlace&) const = default;
};

// The readout box: its leading edge and its vertical centre.
struct BoxPlace {
    double left = 0;
    double centreY = 0;
    bool operator==(const BoxPlace&) const = default;
};

// The hovered moment: where its marker sits and what the box says.
struct Readout {
    Point marker;
    QString time;
    QString percent;
    std::optional<QString> temperature;
};

inline constexpr double labelFrameWidth = 80;

double percentY(double percent, double height);
double temperatureY(double celsius, double height); // clamped into 20…50 °C

// With fewer than two buckets the plot shows a message instead of its lines.
bool drawsLines(const ChartSeries& series);

std::vector<Run> pluggedRuns(const ChartSeries& series);
// A band's width: never thinner than 1 pt, so one plugged bucket still shows.
double bandWidth(const Run& run, double width);

std::vector<Point> chargePoints(const ChartSeries& series, double width, double height);
// One point per bucket that has a temperature; the others are bridged.
std::vector<Point> temperaturePoints(const ChartSeries& series, double width, double height);
// Where the series stops short of its span's end (today, still running).
// The same line with the points dropped that lie on the straight way between
// their neighbours (within a hundredth of a point): a held charge draws as
// one segment, not hundreds, and every pointer move redraws the line.
std::vector<Point> withoutStraightRuns(std::vector<Point> points);
std::optional<Point> latestDot(const ChartSeries& series, double width, double height);

LabelPlace axisLabel(double position, double rowWidth);
// A vertical guide for the hour ticks, not at the plot's edges.
bool drawsGuide(const AxisTick& tick);

std::optional<Readout> readout(const ChartSeries& series, double pointerX, double width, double height);
// Centred on the marker but inside the plot; away from the point vertically.
BoxPlace readoutBox(Point marker, double width, double height, double boxWidth);

// The chart as one sentence for a screen reader: its span, the range of the
// charge and the time at 100 %.
QString summary(const ChartSeries& series, std::int64_t atFullMinutes);

} // namespace app::ChartGeometry
