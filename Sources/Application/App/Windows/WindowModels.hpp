#pragma once

namespace app {
class ChargeSettings;
class HistoryModel;
class LoginItem;
class Updater;
} // namespace app

// What opening and closing the main window asks of the shared models: fresh
// readings when it opens, the fast status poll and the 60 s history refresh
// while it is open.
class WindowModels {
  public:
    virtual ~WindowModels() = default;
    virtual void checkForUpdatesIfAutomatic() = 0;
    virtual void loadSettings() = 0;
    virtual void joinLive() = 0;
    virtual void leaveLive() = 0;
    virtual void refreshStatus() = 0;
    virtual void refreshLoginItem() = 0;
    virtual void refreshHistory() = 0;
    virtual void setHistoryLive(bool on) = 0;
};

// The application's own models.
class SharedWindowModels : public WindowModels {
  public:
    SharedWindowModels(app::ChargeSettings& settings, app::HistoryModel& history, app::LoginItem& loginItem,
                       app::Updater& updates)
        : settings_(settings), history_(history), loginItem_(loginItem), updates_(updates) {}

    void checkForUpdatesIfAutomatic() override;
    void loadSettings() override;
    void joinLive() override;
    void leaveLive() override;
    void refreshStatus() override;
    void refreshLoginItem() override;
    void refreshHistory() override;
    void setHistoryLive(bool on) override;

  private:
    app::ChargeSettings& settings_;
    app::HistoryModel& history_;
    app::LoginItem& loginItem_;
    app::Updater& updates_;
};
