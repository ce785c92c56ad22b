/*
 * Owns the onboarding window and its model, built anew each time it is shown while hidden and let
 * go once it closes. show picks the mode (review, approval-only, migration-only). syncApproval and
 * syncMigration open the matching prompt only when the service needs it and that prompt has not
 * been closed before by this controller. closed records such a dismissal, stops the model's
 * polling and marks onboarding seen. The event filter on the window turns a close event into
 * closed and Escape into dismiss.
 */
#include "App/Windows/OnboardingWindowController.hpp"

#include "App/Desktop/Clipboard.hpp"
#include "App/Desktop/DockPresence.hpp"
#include "App/Desktop/Opener.hpp"
#include "Logic/Onboarding/Screens.hpp"
#include "Models/ChargeSettings.hpp"
#include "Models/HardwareProbe.hpp"
#include "Models/UserDefaults.hpp"
#include "Shared/Battery/SystemLock.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <cstdio>

namespace {

constexpr QSize windowSize{700, 480};
const QColor background{0x0E, 0x10, 0x12}; // the palette's dark window background
const char* seenKey = "onboardingSeen";

// Stored in user defaults under seenKey; seen reads it back with false as the default.
void markSeen() {
    app::userDefaults()->setValue(QLatin1String(seenKey), true);
}

} // namespace

OnboardingWindowController::OnboardingWindowController(app::ChargeSettings& settings,
                                                       app::OnboardingModel::Effects effects, QObject* parent)
    : QObject(parent), settings_(settings), effects_(std::move(effects)) {}

OnboardingWindowController::~OnboardingWindowController() {
    tearDown();
}

app::OnboardingModel::Effects OnboardingWindowController::defaultEffects() {
    // The model's effects in the order the Effects aggregate takes them: hardware probe, clipboard
    // copy, opening a target, marking seen, the text for an unsupported reason, and the daemon
    // size text.
    return {[] { return app::HardwareProbe::run(); },
            [](const QString& text) { Clipboard::copy(text); },
            opener::openTarget,
            markSeen,
            [](app::probe::Unsupported reason) { return app::HardwareProbe::message(reason); },
            [] { return app::HardwareProbe::daemonSizeText(); }};
}

bool OnboardingWindowController::seen() {
    return app::userDefaults()->value(QLatin1String(seenKey), false).toBool();
}

bool OnboardingWindowController::visible() const {
    return window_ && window_->isVisible();
}

void OnboardingWindowController::tearDown() {
    // Polling stops first, and the filter is removed before closing so this close does not run
    // closed() and count as a dismissal.
    if (model_) model_->stopPolling();
    if (window_) {
        window_->removeEventFilter(this);
        window_->close();
    }
    window_.reset();
    model_.reset();
}

void OnboardingWindowController::build(app::onboarding::Mode mode) {
    // The lock facts are read at each build, so a rebuilt window gets them afresh.
    const app::OnboardingModel::Lock lock{SystemLock::usesNative(), SystemLock::active(),
                                          SystemLock::macOSMajor()};
    model_ = std::make_unique<app::OnboardingModel>(settings_, mode, lock, effects_);
    connect(model_.get(), &app::OnboardingModel::closeRequested, this, &OnboardingWindowController::dismiss);

    window_ = engines_.view();
    window_->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window_->setTitle(app::onboarding::windowTitle(mode));
    window_->setColor(background);
    window_->setMinimumSize(windowSize);
    window_->setMaximumSize(windowSize);
    window_->resize(windowSize);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    // The model goes to QML as a plain QObject pointer; the controller keeps ownership through
    // model_.
    window_->setInitialProperties({{"model", QVariant::fromValue(static_cast<QObject*>(model_.get()))}});
    window_->setSource(QUrl(QStringLiteral("qrc:/onboarding/OnboardingView.qml")));
    // Load errors are printed, but the window is still set up and later shown.
    if (window_->status() != QQuickView::Ready)
        for (const auto& error : window_->errors())
            std::fprintf(stderr, "Tovrin: %s\n", qPrintable(error.toString()));
    window_->installEventFilter(this);
    // Centres the fixed-size window in the primary screen's available area: a 1440×875 area at the
    // origin has centre (719, 437), giving position (369, 197).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->setPosition(area.center() - QPoint(windowSize.width() / 2, windowSize.height() / 2));
    }
}

void OnboardingWindowController::show(bool review, bool approvalOnly, bool migrationOnly) {
    // A hidden window is thrown away and rebuilt so the requested mode takes effect.
    if (!visible()) {
        tearDown();
        build({review, approvalOnly, migrationOnly});
        // Polling is started only for the single-purpose prompts.
        if (approvalOnly || migrationOnly) model_->syncPolling();
    } else if (approvalOnly || migrationOnly) {
        // On screen already: the window keeps its mode; only the poll is looked at again.
        model_->syncPolling();
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
    DockPresence::update();
}

void OnboardingWindowController::syncApproval() {
    // The approval prompt waits until onboarding has been seen once; the migration prompt below
    // does not.
    if (!settings_.serviceNeedsApproval() || !seen() || approvalDismissed_ || visible()) return;
    show(false, true, false);
}

void OnboardingWindowController::syncMigration() {
    if (!settings_.serviceNeedsMigration() || migrationDismissed_ || visible()) return;
    show(false, false, true);
}

// With no visible window closed() runs directly, so the dismissal and the seen mark are still
// recorded.
void OnboardingWindowController::dismiss() {
    // Closing runs closed() as well.
    if (window_ && window_->isVisible())
        window_->close();
    else
        closed();
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (!window_ || watched != window_.get()) return QObject::eventFilter(watched, event);
    // After closed() the close event still goes on to the window, since nothing here consumes it.
    if (event->type() == QEvent::Close) closed();
    // Escape closes it at any step, as the title bar's close button does: nothing in it takes Escape itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::closed() {
    if (model_) {
        // These flags live as long as the controller, so once closed, each prompt is held back by
        // the syncs from then on.
        if (model_->mode().approvalOnly) approvalDismissed_ = true;
        if (model_->mode().migrationOnly) migrationDismissed_ = true;
        model_->stopPolling();
    }
    // Any close, review and prompts included, marks onboarding seen when that effect is set.
    if (effects_.seen) effects_.seen();
    // Let go once the close is handled, and its engine with it.
    if (window_) {
        window_->removeEventFilter(this);
        // window_ is emptied now, so visible() reports false and the next show rebuilds; the
        // window object itself is deleted from the event loop.
        window_.release()->deleteLater();
    }
    DockPresence::update();
}
