#include "App/Arrival/ArrivalWindow.hpp"

#include "App/Engine/SharedEngine.hpp"
#include "Logic/Arrival/ArrivalLabel.hpp"

#include <QQuickView>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdio>

namespace ArrivalWindow {

namespace {

constexpr double extensionCorner = 9; // the notch extension's right corners

} // namespace

std::unique_ptr<QObject> open(SharedEngine& engines, const app::NotchGeometry& placement,
                              const std::optional<QString>& label) {
    auto view = engines.view();
    // A tool-tip window is left alone by the window manager: no focus, no
    // window cycle, no task bar, every desktop, over ordinary windows.
    view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    QSurfaceFormat format = view->format();
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties({{"hasNotch", placement.hasNotch},
                                {"notchHeight", placement.notchHeight},
                                {"label", label ? QVariant(*label) : QVariant::fromValue(nullptr)},
                                {"extCorner", extensionCorner}});
    view->setSource(QUrl(QStringLiteral("qrc:/arrival/NotchArrivalView.qml")));
    for (const auto& error : view->errors())
        std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
    const auto& f = placement.frame;
    view->setGeometry(int(std::lround(f.x)), int(std::lround(f.y)), int(std::lround(f.width)),
                      int(std::lround(f.height)));
    // Its name is what a screen reader says of it: what happened, with what it shows.
    view->setTitle(app::arrivalName(label));
    view->show();
    return view;
}

} // namespace ArrivalWindow
