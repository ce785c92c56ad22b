/*
 * Builds the interface's fonts for QML: page text in the registered Urbanist family with its
 * weight passed through app::Typeface, or the system's general and fixed faces. Every size goes
 * through pointsFor, so a QML size stays a logical pixel size. figureCells splits text into cells
 * measured with the given font's metrics.
 */
#include "App/Kit/KitTypeface.hpp"

#include "Logic/Kit/Typeface.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Sizes are in points of 1/96 inch, as the layout's units: one point is one
// logical pixel whatever the screen's DPI.
qreal pointsFor(qreal pixels) {
    // Without a primary screen 96 dpi is assumed; at 96 dpi 12 pixels become 12 * 72 / 96 = 9
    // points, at 120 dpi 7.2.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return pixels * 72 / dpi;
}

} // namespace

void KitTypeface::registerFaces(const QString& resourcesDirectory) {
    const QDir dir(resourcesDirectory);
    // Only .ttf files, in name order, that isFaceFile accepts are added.
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        if (app::Typeface::isFaceFile(name)) QFontDatabase::addApplicationFont(dir.filePath(name));
}

QFont KitTypeface::words(qreal size, int weight, qreal tracking) {
    QFont font(QStringLiteral("Urbanist"));
    // The asked weight goes through faceFor and faceWeight before it reaches the font.
    font.setWeight(QFont::Weight(app::Typeface::faceWeight(app::Typeface::faceFor(weight))));
    font.setPointSizeF(pointsFor(size));
    // Zero tracking keeps the face's own spacing; any other value adds that many pixels between
    // letters.
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont KitTypeface::figures(qreal size, int weight, qreal tracking) {
    return words(size, weight, tracking);
}

QVariantList KitTypeface::figureCells(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QVariantList cells;
    // Widths come from this font's horizontal advance, so cells match how the text is drawn with
    // it.
    for (const auto& cell :
         app::Typeface::figureCells(text, [&](const QString& c) { return metrics.horizontalAdvance(c); }))
        cells.append(QVariantMap{{QStringLiteral("text"), cell.text}, {QStringLiteral("width"), cell.width}});
    return cells;
}

QFont KitTypeface::system(qreal size, int weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Weight(weight));
    font.setPointSizeF(pointsFor(size));
    return font;
}

QFont KitTypeface::mono(qreal size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointsFor(size));
    return font;
}
