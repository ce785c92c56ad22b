/*
 * Turns a numeric weight into one of five faces, and each face into its name and the weight the
 * family carries it under. It recognises bundled face files by their file name, and splits text
 * into one cell per character, with widths from a caller-supplied advance function.
 */
#include "Logic/Kit/Typeface.hpp"

#include <algorithm>

namespace app::Typeface {

Face faceFor(int weight) {
    switch (weight) {
    case 100:
    case 200:
    case 300:
        return Face::light;
    case 500:
        return Face::medium;
    case 600:
        return Face::semiBold;
    case 700:
    case 800:
    case 900:
        return Face::bold;
    // This covers 400 itself and any weight between the named steps, such as 450.
    default:
        return Face::regular;
    }
}

QString faceName(Face face) {
    switch (face) {
    case Face::light:
        return QStringLiteral("Urbanist-Light");
    case Face::medium:
        return QStringLiteral("Urbanist-Medium");
    case Face::semiBold:
        return QStringLiteral("Urbanist-SemiBold");
    case Face::bold:
        return QStringLiteral("Urbanist-Bold");
    case Face::regular:
        break;
    }
    return QStringLiteral("Urbanist-Regular");
}

int faceWeight(Face face) {
    switch (face) {
    case Face::light:
        return 300;
    case Face::medium:
        return 500;
    case Face::semiBold:
        return 600;
    case Face::bold:
        return 700;
    case Face::regular:
        break;
    }
    return 400;
}

bool isFaceFile(const QString& fileName) {
    // Both checks are case-sensitive, so a name ending in ".TTF" does not match.
    return fileName.startsWith(QLatin1String("Urbanist-")) && fileName.endsWith(QLatin1String(".ttf"));
}

std::vector<FigureCell> figureCells(const QString& text,
                                    const std::function<double(const QString&)>& advance) {
    // Every call first measures all ten ASCII digits, then uses the widest of them as the width of
    // each digit cell.
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, advance(QString(QLatin1Char(c))));
    std::vector<FigureCell> cells;
    for (const QChar c : text) {
        const QString one(c);
        // QChar::isDigit counts decimal digits of any script, so they also take the ASCII maximum;
        // each UTF-16 unit becomes its own cell.
        cells.push_back({one, c.isDigit() ? digit : advance(one)});
    }
    return cells;
}

} // namespace app::Typeface
