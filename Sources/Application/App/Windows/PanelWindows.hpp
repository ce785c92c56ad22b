#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QVariantMap>
#include <memory>

class KitAppearance;
class QQuickView;
class SharedEngine;

// The panel's two hosts: the frameless drop-down under the tray icon, closed
// by a click outside it or by Escape, and the ordinary review window of
// "--panel". Each is built when it opens and released when it closes: a kept
// view, though hidden, re-evaluated its bindings on every model change and
// held its memory.
class PanelWindows : public QObject {
    Q_OBJECT
  public:
    PanelWindows(SharedEngine& engines, const KitAppearance& appearance, QVariantMap models);
    ~PanelWindows() override;

    // The tray icon's click: drops the panel, or closes it when it is open.
    void toggleDropDown(const QRect& iconGeometry);
    void showReview();
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    void quitRequested();
    // A footer button or the fix button: the main window on that section.
    void sectionRequested(const QString& section);

  private:
    std::unique_ptr<QQuickView> makeView(bool review);
    void release(std::unique_ptr<QQuickView>& view);

    SharedEngine& engines_;
    const KitAppearance& appearance_;
    QVariantMap models_;
    std::unique_ptr<QQuickView> dropDown_;
    std::unique_ptr<QQuickView> review_;
    QElapsedTimer sinceClosingClick_;
};
