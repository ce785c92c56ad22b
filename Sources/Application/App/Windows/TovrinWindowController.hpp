#pragma once

#include "App/Shell/Route.hpp"

#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

class KitAppearance;
class PanelWindows;
class QQuickView;
class SharedEngine;
class WindowModels;

// The main window's owner: built when it is shown while closed and released
// when it closes (a kept window held its scene, its frame's pixels and its
// engine); while it is open it counts once among the settings model's live
// watchers and keeps the history's 60 s refresh running. Its frame and the
// section shown last outlive it; the frame is kept in the application's
// settings under "TovrinMainWindow".
class TovrinWindowController : public QObject {
    Q_OBJECT
  public:
    // `pages` are the properties every page gets (models, lock facts, version);
    // the controller adds `route`. The panel's buttons open the window through it.
    TovrinWindowController(SharedEngine& engines, const KitAppearance& appearance, QVariantMap pages,
                           WindowModels& models, PanelWindows& panels);
    ~TovrinWindowController() override;

    // Opens the main window on `section`; nil keeps the section shown last
    // (Today the first time).
    void show(std::optional<app::AppSection> section = std::nullopt);
    // The panel's content in an ordinary window ("--panel").
    void showPanelForReview();

    Route& route() { return route_; }
    // Nil while the window is closed.
    QQuickView* window() const { return window_.get(); }

  signals:
    // This Mac's "Run setup again".
    void runSetupAgain();

  private:
    void closeMenuBarPanel();
    void build();
    void closed();
    void saveFrame();

    SharedEngine& engines_;
    const KitAppearance& appearance_;
    QVariantMap pages_;
    WindowModels& models_;
    PanelWindows& panels_;
    Route route_;
    std::unique_ptr<QQuickView> window_;
    bool windowIsLive_ = false;
    bool historyLive_ = false;
};
