#pragma once

#include <QString>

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

} // namespace app::Typeface
