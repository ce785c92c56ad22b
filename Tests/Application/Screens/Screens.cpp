// Renders the kit, the panel and the arrival panel from fixture models, light and dark, into
// PNG files for review: screens <output directory> [part...], every part when
// none is named (ctest runs one a test; screens --parts names them). Offscreen,
// software renderer, two device pixels per point.
#include "App/Engine/UiSetup.hpp"
#include "App/Kit/KitAppearance.hpp"
#include "App/Kit/KitFlame.hpp"
#include "App/Kit/KitTypeface.hpp"
#include "App/Windows/UpdateWindow.hpp"
#include "JournalScenes.hpp"
#include "LocalZone.hpp"
#include "OnboardingScenes.hpp"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A warning while drawing (a binding that fails, a missing symbol) fails the run.
int warnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        ++warnings;
    qt_message_output(type, context, message);
}

struct Scene {
    const char* file;
    const char* fixture;
};

const Scene scenes[] = {
    {"KitScene.qml", "palette"},
    {"KitScene.qml", "surfaces"},
    {"KitScene.qml", "controls"},
    {"KitScene.qml", "rings"},
    {"PanelScene.qml", "charging"},
    {"PanelScene.qml", "holding"},
    {"PanelScene.qml", "discharging"},
    {"PanelScene.qml", "heat-pause"},
    {"PanelScene.qml", "top-up"},
    {"PanelScene.qml", "unreachable"},
    {"PanelScene.qml", "native-floor"},
    {"PanelScene.qml", "stopped"},
    {"ArrivalScene.qml", "pill"},
    {"ArrivalScene.qml", "pill-charge"},
    {"ArrivalScene.qml", "pill-bolt"},
    {"ArrivalScene.qml", "pill-opening"},
    {"ArrivalScene.qml", "notch"},
    {"ArrivalScene.qml", "notch-charge"},
    {"ArrivalScene.qml", "notch-opening"},
    {"SettingsScene.qml", "normal"},
    {"SettingsScene.qml", "limit-off"},
    {"SettingsScene.qml", "locked"},
    {"SettingsScene.qml", "native-75"},
    {"SettingsScene.qml", "native-80"},
    {"SettingsScene.qml", "unsupported"},
    {"SettingsScene.qml", "narrow"},
    {"SettingsScene.qml", "blink-menu"},
    {"SettingsScene.qml", "keyboard"},
    {"SettingsScene.qml", "help-focus"},
    {"JournalScene.qml", "today-empty"},
    {"JournalScene.qml", "today-good"},
    {"JournalScene.qml", "today-hot"},
    {"JournalScene.qml", "memory-week"},
    {"JournalScene.qml", "memory-month"},
    {"JournalScene.qml", "memory-empty"},
    {"JournalScene.qml", "calibration-never"},
    {"JournalScene.qml", "calibration-drain"},
    {"JournalScene.qml", "calibration-soak"},
    {"JournalScene.qml", "calibration-finished"},
    {"JournalScene.qml", "today-narrow"},
    {"JournalScene.qml", "memory-narrow"},
    {"JournalScene.qml", "calibration-narrow"},
    {"ShellScene.qml", "today-ok"},
    {"ShellScene.qml", "settings-todo"},
    {"ShellScene.qml", "memory-broken"},
    {"MacScene.qml", "all-set"},
    {"MacScene.qml", "two-things"},
    {"MacScene.qml", "service-stopped"},
    {"MacScene.qml", "awaiting-approval"},
    {"MacScene.qml", "troubleshooting"},
    {"MacScene.qml", "confirmation"},
    {"MacScene.qml", "update-failed"},
    {"MacScene.qml", "migration-fallback"},
    {"MacScene.qml", "narrow"},
};

// A scene to draw: its file, its fixture, the words it draws when they come
// from this program rather than from the scene's own fixtures, and whether it
// is drawn light as well as dark.
struct Sight {
    const char* file;
    QByteArray fixture;
    QVariantMap words;
    bool light;
};

std::vector<Sight> everySight() {
    std::vector<Sight> sights;
    for (const auto& scene : scenes)
        sights.push_back({scene.file, scene.fixture, {}, true});
    // The update window, for an update and a critical one.
    for (bool critical : {false, true})
        sights.push_back(
            {"UpdateScene.qml", critical ? "critical" : "found",
             UpdateWindow::words({"1.4.0", "1.4", critical, QUrl("https://example.org")}, "0.9.9"), true});
    // Every onboarding step and mode; the window is always dark.
    for (const auto& [name, words] : onboardingScenes())
        sights.push_back({"OnboardingScene.qml", name.toLatin1(), words, false});
    return sights;
}

// Each surface's scene file is named <Surface>Scene.qml.
QString surfaceOf(const char* file) {
    return QString::fromLatin1(file).chopped(int(std::strlen("Scene.qml"))).toLower();
}

// The pictures in parts, one test each: every surface's scenes in turn, at
// most six pictures a part, so that no part takes longer as the surfaces
// gain scenes. A part is named <surface>.<n>; the tray glyph is a part of its own.
const QString trayGlyph = QStringLiteral("tray-glyph");
constexpr int picturesInAPart = 6;

std::vector<std::pair<QString, std::vector<Sight>>> parts() {
    std::vector<std::pair<QString, std::vector<Sight>>> found;
    QHash<QString, int> partsOf;
    QString surface;
    int pictures = 0;
    for (auto& sight : everySight()) {
        const int drawn = sight.light ? 2 : 1;
        if (surfaceOf(sight.file) != surface || pictures + drawn > picturesInAPart) {
            surface = surfaceOf(sight.file);
            found.emplace_back(surface + QLatin1Char('.') + QString::number(++partsOf[surface]),
                               std::vector<Sight>{});
            pictures = 0;
        }
        found.back().second.push_back(std::move(sight));
        pictures += drawn;
    }
    found.emplace_back(trayGlyph, std::vector<Sight>{});
    return found;
}

bool render(const Sight& scene, bool dark, const QDir& out) {
    QQuickView view;
    ui::install(*view.engine());
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    QVariantMap properties{{"dark", dark}, {"fixture", QString::fromLatin1(scene.fixture)}};
    if (!scene.words.isEmpty()) properties.insert(QStringLiteral("words"), scene.words);
    view.setInitialProperties(properties);
    view.setSource(QUrl(QStringLiteral("qrc:/screens/") + QString::fromLatin1(scene.file)));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return false;
    }
    view.show();
    // Two frames, each bounded: canvases paint once the first frame made them available.
    for (int frame = 0; frame < 2; ++frame) {
        QEventLoop loop;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        view.update();
        loop.exec();
    }
    const QImage image = view.grabWindow();
    // Its pictures are named <surface>-<fixture>-<appearance>.png.
    const QString name = surfaceOf(scene.file) + QLatin1Char('-') + QString::fromLatin1(scene.fixture) +
                         (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + QStringLiteral(".png");
    if (image.isNull() || !image.save(out.filePath(name))) {
        std::fprintf(stderr, "screens: could not draw %s\n", qPrintable(name));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const tovrin::test::LocalZone zone(JournalScenes::zone);
    qputenv("QT_SCALE_FACTOR", "2");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(countWarnings);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screens OUTPUT_DIRECTORY [PART...] | --parts\n");
        return 2;
    }
    auto every = parts();
    if (std::strcmp(argv[1], "--parts") == 0) {
        for (const auto& [name, _] : every)
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    for (const auto& name : wanted)
        if (std::none_of(every.begin(), every.end(), [&](const auto& part) { return part.first == name; })) {
            std::fprintf(stderr, "screens: no part %s (screens --parts names them)\n", qPrintable(name));
            return 2;
        }
    // The pages' dates are the scenes' own: a Mac of this program's own whose clock says so.
    QTemporaryDir root;
    qputenv("TOVRIN_SYSROOT", root.path().toLocal8Bit());
    if (!JournalScenes::holdTheMacsClock()) {
        std::fprintf(stderr, "screens: cannot set the Mac's clock in %s\n", qPrintable(root.path()));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    KitTypeface::registerFaces(QStringLiteral(TOVRIN_BUNDLE_RESOURCES));
    KitAppearance appearance;
    ui::registerTypes(appearance);
    JournalScenes::registerType();

    bool ok = true;
    for (const auto& [name, sights] : every) {
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        for (const auto& sight : sights)
            for (bool dark : {false, true})
                if (dark || sight.light) ok = render(sight, dark, out) && ok;
        // The tray glyph at the tray's sizes, for a light and a dark tray.
        if (name == trayGlyph)
            for (int side : {16, 22, 24, 32, 48})
                for (bool dark : {false, true})
                    ok = KitFlame::glyph(side * 2, dark ? QColor(0xEE, 0xF0, 0xF2) : QColor(0x14, 0x17, 0x1A))
                             .save(out.filePath(QStringLiteral("tray-glyph-%1-%2.png")
                                                    .arg(side)
                                                    .arg(dark ? "dark" : "light"))) &&
                         ok;
    }
    ok = ok && warnings == 0;
    std::printf("screens: %s\n", ok ? "drawn" : "some failed or warned");
    return ok ? 0 : 1;
}
