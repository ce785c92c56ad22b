/*
 * Follows the desktop's animation switch through a PortalSetting whose read signal feeds take.
 */
#include "App/Kit/KitMotion.hpp"

KitMotion::KitMotion(QObject* parent)
    : QObject(parent),
      animations_(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")) {
    connect(&animations_, &PortalSetting::read, this, &KitMotion::take);
}

void KitMotion::take(const QVariant& enabled) {
    // A value that is not a boolean is ignored, keeping the last state.
    if (enabled.typeId() != QMetaType::Bool) return;
    const bool reduced = !enabled.toBool();
    if (reduced == reduced_) return;
    reduced_ = reduced;
    emit reducedChanged();
}
