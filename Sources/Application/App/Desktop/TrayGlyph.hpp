#pragma once

#include "App/Desktop/PortalSetting.hpp"
#include "Logic/Kit/TrayInk.hpp"

#include <QIcon>
#include <QObject>
#include <cstdint>
#include <optional>

// The flame in the tray, inked for the tray rather than for the application:
// it follows the desktop's colour scheme (the freedesktop appearance setting,
// read from the settings portal and watched), and without one it is outlined
// so that it shows on a light tray and on a dark one.
class TrayGlyph : public QObject {
    Q_OBJECT
  public:
    explicit TrayGlyph(QObject* parent = nullptr);

    QIcon icon() const;
    app::TrayInk::Scheme scheme() const { return scheme_; }

  signals:
    void changed();

  private:
    void take(std::optional<std::uint32_t> colorScheme);

    PortalSetting colorScheme_;
    app::TrayInk::Scheme scheme_ = app::TrayInk::Scheme::unknown;
};
