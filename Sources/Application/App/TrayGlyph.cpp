/*
 * Tracks the desktop's colour scheme through the settings portal and draws the tray icon to match.
 * The constructor subscribes to SettingChanged and sends one Read; both feed take, which maps the
 * raw number through TrayInk and emits changed only when the scheme differs. icon then draws the
 * flame glyph at six sizes in that scheme's fill and, when it has one, its outline.
 */
#include "App/TrayGlyph.hpp"

#include "App/KitFlame.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPixmap>

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in a variant, Read once more.
std::optional<std::uint32_t> unsignedIn(QVariant value) {
    // Only a value whose type really is QDBusVariant is unwrapped, so the loop stops as soon as a
    // plain value is reached.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    // A value that is not an unsigned number gives nullopt rather than 0.
    const auto number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

QColor rgb(std::uint32_t colour) {
    // The number is read as a QRgb; fromRgb ignores its alpha byte, so the colour is opaque.
    return QColor::fromRgb(static_cast<QRgb>(colour));
}

} // namespace

TrayGlyph::TrayGlyph(QObject* parent) : QObject(parent) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(portal, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto read = QDBusMessage::createMethodCall(portal, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearance << colorSchemeKey;
    // No timeout is passed, so the bus's default applies.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // Deletion waits for the event loop, so reading the reply below in this call stays valid.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or none that knows the setting: the desktop says nothing.
        if (reply.isValid()) take(unsignedIn(QVariant::fromValue(reply.value())));
    });
}

void TrayGlyph::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == appearance && key == colorSchemeKey) take(unsignedIn(value.variant()));
}

void TrayGlyph::take(std::optional<std::uint32_t> colorScheme) {
    // nullopt is passed on as well; TrayInk decides which scheme it gives.
    const auto scheme = app::TrayInk::fromAppearanceSetting(colorScheme);
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

QIcon TrayGlyph::icon() const {
    const auto ink = app::TrayInk::forScheme(scheme_);
    QIcon icon;
    // The sizes trays ask for, at one and two device pixels a point.
    for (int side : {16, 22, 24, 32, 48, 64}) {
        // The outline width is asked for per side, so each size gets its own stroke.
        const QImage image = ink.outline ? KitFlame::glyph(side, rgb(ink.fill), rgb(*ink.outline),
                                                           app::TrayInk::outlineWidth(side))
                                         : KitFlame::glyph(side, rgb(ink.fill));
        // Each pixmap keeps its own size, letting QIcon pick the closest one for the tray.
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
