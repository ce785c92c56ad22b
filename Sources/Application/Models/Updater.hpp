#pragma once

#include "Logic/Update/UpdateFacts.hpp"
#include "Models/FeedUpdater.hpp"

#include <QObject>
#include <QVariant>

namespace app {

// The update checker as the pages see it: whether an update is known and
// which, whether it is critical, whether a check the user asked for runs,
// when the last check was, whether it could not reach the feed, and whether
// automatic checks are on. One per process (`shared()`); it follows its
// updater's callbacks.
class Updater : public QObject, private UpdateDelegate {
    Q_OBJECT
    Q_PROPERTY(QVariant available READ availableValue NOTIFY factsChanged)
    Q_PROPERTY(bool critical READ critical NOTIFY factsChanged)
    Q_PROPERTY(bool checking READ checking WRITE setChecking NOTIFY factsChanged)
    Q_PROPERTY(QVariant lastCheck READ lastCheckValue NOTIFY factsChanged)
    Q_PROPERTY(bool unreachable READ unreachable NOTIFY factsChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY factsChanged)
    // The host the checks ask, which the Settings page names.
    Q_PROPERTY(QString feedHost READ feedHost CONSTANT)

  public:
    explicit Updater(FeedOptions options, QObject* parent = nullptr);

    // Made on first use, over the bundle's feed, and kept for the process.
    static Updater& shared();

    FeedUpdater& controller() { return controller_; }
    const UpdateFacts& facts() const { return facts_; }
    bool critical() const { return facts_.critical; }
    bool checking() const { return facts_.checking; }
    void setChecking(bool on);
    bool unreachable() const { return facts_.unreachable; }
    bool automatic() const { return facts_.automatic; }
    void setAutomatic(bool on);
    QVariant availableValue() const;
    QVariant lastCheckValue() const;
    QString feedHost() const { return controller_.options().feed.host(); }

    // The panel and the main window, when they open: a background check, if automatic.
    Q_INVOKABLE void checkInBackground();
    // "Check" and the checkup's "Update Tovrin": `checking`, then a check the user asked for.
    Q_INVOKABLE void checkNow();

  signals:
    void factsChanged();

  private:
    void updaterFoundUpdate(const UpdateItem& item) override;
    void updaterFoundNoUpdate() override;
    void updaterFinishedCycle(std::optional<int> error) override;
    void publish(const UpdateFacts& next);

    UpdateFacts facts_;
    FeedUpdater controller_;
};

} // namespace app
