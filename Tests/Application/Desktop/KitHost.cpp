// Shows one fixture page of the kit in a window of its own on the test's
// display, with the helpers every engine of the application gets, so that a
// desktop test reads and drives the controls over the accessibility bus:
//   tovrin_kit_host qrc:/desktop/NAME.qml
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitTypeface.hpp"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tovrin_kit_host PAGE_URL\n");
        return 2;
    }
    KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
    KitAppearance appearance;
    ui::registerTypes(appearance);
    QQuickView view;
    ui::install(*view.engine());
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QString::fromLocal8Bit(argv[1])));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.setTitle(view.rootObject()->property("title").toString());
    view.show();
    return QGuiApplication::exec();
}
