#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>

// `Typeface` in QML: every text face of the interface, by size in points and
// weight. The faces are the Urbanist files registered at start.
class KitTypeface : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Registers every "Urbanist-*.ttf" in the directory for this process.
    // Files that fail are passed over: text then falls back to another face.
    static void registerFaces(const QString& resourcesDirectory);

    // The page text face, fixed at `size` points.
    Q_INVOKABLE static QFont words(qreal size, int weight, qreal tracking = 0);
    // Figures where the platform has a rounded system face: ours is the same family.
    Q_INVOKABLE static QFont figures(qreal size, int weight, qreal tracking = 0);
    // A figure's cells, {text, width} each: every digit as wide as the widest
    // digit of the font (tabular digits, which the faces lack).
    Q_INVOKABLE static QVariantList figureCells(const QString& text, const QFont& font);
    // The system's own text face, where a page asks for it rather than ours.
    Q_INVOKABLE static QFont system(qreal size, int weight);
    // The system's monospaced face.
    Q_INVOKABLE static QFont mono(qreal size);
};
