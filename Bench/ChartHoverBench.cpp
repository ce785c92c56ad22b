// A frame of the history chart under a moving pointer, on the software
// renderer, over a full day of buckets: each iteration moves the pointer to
// the next position and waits for the window's frame (what changed, drawn and
// swapped). Target: under 4 ms a frame. A full repaint of the chart costs about
// as much again; the window only repaints the readout's old and new places.
//
//   QT_QPA_PLATFORM=offscreen build/Bench/bench_chart_hover
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "Logic/Chart/ChartSeries.hpp"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace app;

namespace {

// A day with a reading every minute, as the service records them (whole
// percents, tenths of a degree): on the charger and held at 80 % at night and
// in the evening, run down through the working day. 1440 buckets.
ChartSeries day() {
    const Instant start = instantFromSeconds(1773446400);
    std::vector<HistorySample> samples;
    for (int minute = 0; minute < 1440; ++minute) {
        const bool working = minute >= 9 * 60 && minute < 17 * 60;
        const int pct =
            working ? 80 - (minute - 9 * 60) / 8 : std::min(80, 20 + std::abs(minute - 17 * 60) / 2);
        const double temp = std::round((31 + 3 * std::sin(minute / 230.0)) * 10) / 10;
        samples.push_back({start + std::chrono::minutes(minute) + std::chrono::seconds(30), pct,
                           working ? ChargeWord::allow : ChargeWord::hold, !working, temp});
    }
    return ChartSeries::build(samples, start, start + std::chrono::hours(24), 1440);
}

void hoverFrame(benchmark::State& state) {
    QQuickView view;
    ui::install(*view.engine());
    view.setInitialProperties({{"series", QVariant::fromValue(day())}});
    view.setSource(QUrl(QStringLiteral("qrc:/journal/HistoryChart.qml")));
    if (view.status() != QQuickView::Ready) {
        state.SkipWithError("the chart did not load");
        return;
    }
    auto* chart = view.rootObject();
    chart->setWidth(844 - 36);
    view.resize(844 - 36, int(chart->implicitHeight()));
    view.show();
    view.grabWindow(); // the lines, drawn once
    const double width = chart->property("plot").value<QQuickItem*>()->width();
    double x = 0;
    // A frame as the window draws it: only what changed, then swapped.
    QEventLoop loop;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        x = std::fmod(x + 7.3, width);
        chart->setProperty("pointer", QPointF(x, 100));
        loop.exec();
    }
}

} // namespace

BENCHMARK(hoverFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    KitAppearance appearance;
    ui::registerTypes(appearance);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
