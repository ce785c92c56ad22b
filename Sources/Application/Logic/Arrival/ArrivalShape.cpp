/*
 * Sizes the arrival shape by the grapheme count of its label and writes the notch extension's
 * outline as SVG path text with the right corners rounded.
 */
#include "Logic/Arrival/ArrivalShape.hpp"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace app {

namespace {

// Counts grapheme clusters, so an accented letter or a composed emoji counts as one; "ab" has
// boundaries at 1 and 2, which gives 2, and empty text gives 0.
int displayedCharacters(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

QString number(double value) {
    // Up to ten significant digits with no trailing zeros, so 12.5 stays "12.5".
    return QString::number(value, 'g', 10);
}

} // namespace

double arrivalShapeWidth(const std::optional<QString>& label, bool hasNotch) {
    if (!label) return hasNotch ? 54 : 52;
    // "64% → 80%" has 9 graphemes: 8 × 9 + 61 gives 133 with a notch, and 121 without one.
    return 8.0 * displayedCharacters(*label) + (hasNotch ? 61 : 49);
}

double notchExtensionCorner(double width, double height, double radius) {
    // Width 5, height 40 and radius 12 give 5; a negative width gives 0.
    return std::max(0.0, std::min({radius, height / 2, width}));
}

QString notchExtensionPath(const ArrivalRect& rect, double radius) {
    const double c = notchExtensionCorner(rect.width, rect.height, radius);
    const double minX = rect.x, minY = rect.y, maxX = rect.maxX(), maxY = rect.maxY();
    // The path runs along the top to the right corner, down the right side and back along the
    // bottom; %2 and %7 are reused for the shared y values.
    return QStringLiteral("M %1 %2 L %3 %2 Q %4 %2 %4 %5 L %4 %6 Q %4 %7 %3 %7 L %1 %7 Z")
        .arg(number(minX), number(minY), number(maxX - c), number(maxX), number(minY + c), number(maxY - c),
             number(maxY));
}

} // namespace app
