// The frame a drag redraws: a pointer move over the Settings page's resting
// bar or the panel's gauge, then the software renderer's sync and render of
// the frame it dirtied. Nothing may be pushed until the release.
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// One view of the scene file, shared by both benchmarks, plus any other top-level window it opens;
// the named settings object's saves list counts pushes.
struct Scene {
    QQuickView view;
    QObject* settings = nullptr;

    Scene() {
        ui::install(*view.engine());
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(TOVRIN_BENCH_DIR "/DragFrameScene.qml")));
        view.show();
        // Null when the scene failed to load, which makes pushes() report -1.
        settings =
            view.rootObject() ? view.rootObject()->findChild<QObject*>(QStringLiteral("settings")) : nullptr;
        // Renders the first full frame before any measurement.
        frame(&view, [] {});
    }

    // Runs `change`, then waits (bounded) for the frame it caused in `window`;
    // the time spent in the change and in synchronising and rendering that frame.
    qint64 frame(QQuickWindow* window, const std::function<void()>& change) {
        // The time counted is the change plus the span from synchronising to swap; the timer
        // restarts at synchronising, so idle time between them is left out.
        QElapsedTimer timer;
        qint64 spent = 0;
        QEventLoop loop;
        auto started = QObject::connect(window, &QQuickWindow::beforeSynchronizing, [&] { timer.start(); });
        auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            spent += timer.nsecsElapsed();
            loop.quit();
        });
        timer.start();
        change();
        spent += timer.nsecsElapsed();
        // Requests a frame even when the change dirtied nothing, so there is always a swap to wait
        // for.
        window->update();
        // If no frame swaps within two seconds, the loop ends and only the change's time is
        // counted.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        // The lambdas hold references to locals of this call, so they are disconnected before
        // those locals go.
        QObject::disconnect(started);
        QObject::disconnect(swapped);
        return spent;
    }

    static void mouse(QQuickWindow* window, QEvent::Type type, QPointF at) {
        // Release reports no held buttons; press and move report the left button held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &event);
    }

    // The first Quick top-level window other than the view, or null when the scene opened none.
    QQuickWindow* panel() const {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window != &view)
                if (auto* quick = qobject_cast<QQuickWindow*>(window)) return quick;
        return nullptr;
    }

    int pushes() const { return settings ? settings->property("saves").toList().size() : -1; }
};

Scene* scene = nullptr;

void dragFrame(benchmark::State& state, const char* area) {
    QQuickItem* item = nullptr;
    for (QQuickWindow* window : {static_cast<QQuickWindow*>(&scene->view), scene->panel()})
        if (window && !item) item = window->contentItem()->findChild<QQuickItem*>(QString::fromLatin1(area));
    if (!item) {
        state.SkipWithError("no drag area in the scene");
        return;
    }
    // The item's left edge at mid height, in scene coordinates.
    const QPointF origin = item->mapToScene(QPointF(0, item->height() / 2));
    const double width = item->width();
    const int before = scene->pushes();
    QQuickWindow* window = item->window();
    Scene::mouse(window, QEvent::MouseButtonPress, origin + QPointF(width * 0.5, 0));
    int step = 0;
    for (auto _ : state) {
        // Back and forth across the bar, a few percent each move, as a hand drags.
        const double x = width * (0.3 + 0.05 * (step++ % 8));
        const qint64 ns =
            scene->frame(window, [&] { Scene::mouse(window, QEvent::MouseMove, origin + QPointF(x, 0)); });
        // Only the frame's own cost is reported, not the loop's overhead.
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["pushes while dragging"] = scene->pushes() - before;
    Scene::mouse(window, QEvent::MouseButtonRelease, origin + QPointF(width * 0.5, 0));
    state.counters["pushes at release"] = scene->pushes() - before;
}

} // namespace

BENCHMARK_CAPTURE(dragFrame, restingBar, "restingBarArea")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dragFrame, chargeGauge, "gaugeArea")->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    KitAppearance appearance;
    ui::registerTypes(appearance);
    // Built after the types are registered, since its QML uses them; kept in main so the pointer
    // stays valid for every benchmark.
    Scene frames;
    scene = &frames;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
