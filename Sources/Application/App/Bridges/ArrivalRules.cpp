/*
 * Passes QML's loosely typed arguments on to the Logic/Arrival shape rules. An invalid or null
 * label means no text.
 */
#include "App/Bridges/ArrivalRules.hpp"

#include "Logic/Arrival/ArrivalShape.hpp"

double ArrivalRules::shapeWidth(const QVariant& label, bool hasNotch) {
    std::optional<QString> text;
    if (label.isValid() && !label.isNull()) text = label.toString();
    return app::arrivalShapeWidth(text, hasNotch);
}

QString ArrivalRules::extensionPath(double width, double height, double radius) {
    return app::notchExtensionPath({0, 0, width, height}, radius);
}
