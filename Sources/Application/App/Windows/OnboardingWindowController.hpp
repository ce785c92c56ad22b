#pragma once

#include "App/Engine/SharedEngine.hpp"
#include "App/Windows/OnboardingDoor.hpp"
#include "Models/OnboardingModel.hpp"

#include <QObject>
#include <memory>

class QQuickView;

namespace app {
class ChargeSettings;
}

// The one onboarding window and its step model: the first run, the review
// ("--onboarding" and "Run setup again"), and the two short prompts, for the
// approval in Login Items and for replacing a hand-installed service. Window
// and model are built again whenever it is shown while closed, and kept while
// on screen; a closed window is released, the model stays until the next
// showing. The window is always dark, so it draws on an engine of its own.
class OnboardingWindowController : public QObject, public OnboardingDoor {
    Q_OBJECT
  public:
    // `effects` are the model's doings outside itself; the default ones use
    // the probe, the clipboard, the platform's opener and the user defaults.
    explicit OnboardingWindowController(app::ChargeSettings& settings,
                                        app::OnboardingModel::Effects effects = defaultEffects(),
                                        QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    void show(bool review, bool approvalOnly, bool migrationOnly) override;
    void syncApproval() override;
    void syncMigration() override;
    // What "Not now", "Close" and "Later" do.
    void dismiss();

    app::OnboardingModel* model() const { return model_.get(); }
    QQuickView* window() const { return window_.get(); } // nil while closed
    bool visible() const;

    static app::OnboardingModel::Effects defaultEffects();
    static bool seen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build(app::onboarding::Mode mode);
    void tearDown();
    // Every close, by a button or the title bar: what the window leaves behind.
    void closed();

    app::ChargeSettings& settings_;
    app::OnboardingModel::Effects effects_;
    SharedEngine engines_;
    std::unique_ptr<QQuickView> window_;
    std::unique_ptr<app::OnboardingModel> model_;
    bool approvalDismissed_ = false;
    bool migrationDismissed_ = false;
};
