#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// `ArrivalRules` in QML: the arrival view's shape, from the rules in
// Logic/Arrival.
class ArrivalRules : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // `label` is a string, or null for the bolt alone.
    Q_INVOKABLE static double shapeWidth(const QVariant& label, bool hasNotch);
    // The notch extension's outline in a `width` × `height` box, as SVG path data.
    Q_INVOKABLE static QString extensionPath(double width, double height, double radius);
};
