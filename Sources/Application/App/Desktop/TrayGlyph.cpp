/*
 * Keeps the tray icon's colour scheme in step with the portal's appearance setting and draws the
 * flame in that scheme's ink at several sizes.
 */
#include "App/Desktop/TrayGlyph.hpp"

#include "App/Kit/KitFlame.hpp"

#include <QPixmap>

namespace {

QColor rgb(std::uint32_t colour) {
    // QColor takes the value as 0xRRGGBB and ignores the top byte, so every ink is opaque.
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

} // namespace

TrayGlyph::TrayGlyph(QObject* parent)
    : QObject(parent),
      colorScheme_(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")) {
    connect(&colorScheme_, &PortalSetting::read, this, [this](const QVariant& value) {
        bool ok = false;
        const auto scheme = value.toUInt(&ok);
        // A value that is not an unsigned integer reaches the logic as no setting at all.
        take(ok ? std::optional<std::uint32_t>(scheme) : std::nullopt);
    });
}

void TrayGlyph::take(std::optional<std::uint32_t> colorScheme) {
    const auto scheme = app::TrayInk::fromAppearanceSetting(colorScheme);
    // changed fires only when the resolved scheme differs, so repeated portal values cause no
    // redraw.
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

QIcon TrayGlyph::icon() const {
    const auto ink = app::TrayInk::forScheme(scheme_);
    QIcon icon;
    // The sizes trays ask for, at one and two device pixels a point.
    for (int side : {16, 22, 24, 32, 48, 64}) {
        // Draws the outlined glyph only when the ink has an outline, with the outline width
        // computed for that side.
        const QImage image = ink.outline ? KitFlame::glyph(side, rgb(ink.fill), rgb(*ink.outline),
                                                           app::TrayInk::outlineWidth(side))
                                         : KitFlame::glyph(side, rgb(ink.fill));
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
