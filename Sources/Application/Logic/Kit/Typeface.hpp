#pragma once

#include <QString>
#include <functional>
#include <vector>

// The application's one typeface: which Urbanist face a weight asks for, and
// which bundled files are faces of it.
namespace app::Typeface {

enum class Face { light, regular, medium, semiBold, bold };

// By CSS weight (100 thin … 900 black): thin, ultra-light and light give
// Light, medium Medium, semibold SemiBold, bold and heavier Bold; regular and
// any weight that is not one of the nine named ones give Regular.
Face faceFor(int weight);

// "Urbanist-SemiBold", the face's PostScript name.
QString faceName(Face face);

// The weight under which the family carries that face.
int faceWeight(Face face);

// A resource file that is one of our faces: "Urbanist-…" with the ".ttf" extension.
bool isFaceFile(const QString& fileName);

// A figure laid out in cells: each digit as wide as the widest digit, so that
// what follows a number keeps its place as the number changes (the faces have
// no tabular digits); any other character keeps its own advance.
struct FigureCell {
    QString text;
    double width = 0;
    bool operator==(const FigureCell&) const = default;
};
std::vector<FigureCell> figureCells(const QString& text,
                                    const std::function<double(const QString&)>& advance);

} // namespace app::Typeface
