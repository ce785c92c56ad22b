#pragma once

#include "App/Route.hpp"

#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

class KitAppearance;
class PanelWindows;
class QQmlEngine;
class QQuickView;
class WindowModels;

// The main window's owner: built on the first `show` and kept for the whole
// process; while it is open it counts once among the settings model's live
// watchers and keeps the history's 60 s refresh running. Its frame is kept
// in the application's settings under "TovrinMainWindow".
class TovrinWindowController : public QObject {
    Q_OBJECT
  public:
    // `pages` are the properties every page gets (models, lock facts, version);
    // the controller adds `route`. The panel's buttons open the window through it.
    TovrinWindowController(QQmlEngine& engine, const KitAppearance& appearance, QVariantMap pages,
                           WindowModels& models, PanelWindows& panels);
    ~TovrinWindowController() override;

    // Opens the main window on `section`; nil keeps the section shown last
    // (Today the first time).
    void show(std::optional<app::AppSection> section = std::nullopt);
    // The panel's content in an ordinary window ("--panel").
    void showPanelForReview();

    Route& route() { return route_; }
    // Nil until the first `show`.
    QQuickView* window() const { return window_.get(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    // This Mac's "Run setup again".
    void runSetupAgain();

  private:
    void closeMenuBarPanel();
    void build();
    void closed();
    void saveFrame();

    QQmlEngine& engine_;
    const KitAppearance& appearance_;
    QVariantMap pages_;
    WindowModels& models_;
    PanelWindows& panels_;
    Route route_;
    std::unique_ptr<QQuickView> window_;
    bool windowIsLive_ = false;
    bool historyLive_ = false;
};
