#pragma once

#include <QColor>
#include <QObject>

// Light or dark: the palette's appearance, which follows the desktop's own
// (its window colour).
class KitAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  public:
    explicit KitAppearance(QObject* parent = nullptr);
    bool dark() const { return dark_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The palette's surface colour (`Ember.screen`), behind a window's content.
    QColor screenColour() const;
    // The main window's background (`Ember.bg`).
    QColor bgColour() const;

    static bool isDark(const QColor& windowColour) { return windowColour.lightness() < 128; }

  signals:
    void darkChanged();

  private:
    void follow();
    bool dark_ = false;
};
