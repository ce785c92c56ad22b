#pragma once

#include "Logic/Update/Appcast.hpp"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class KitAppearance;
class QQuickView;
class SharedEngine;

// The window that tells the user which newer version a check found, and opens
// that version's page in the browser. Built when it opens, released when it
// closes.
class UpdateWindow : public QObject {
    Q_OBJECT
  public:
    UpdateWindow(SharedEngine& engines, const KitAppearance& appearance, QString runningVersion);
    ~UpdateWindow() override;

    void show(const app::UpdateItem& item);

    // The window's words for an update, as the QML takes them.
    static QVariantMap words(const app::UpdateItem& item, const QString& runningVersion);

  private slots:
    void openLink();

  private:
    SharedEngine& engines_;
    const KitAppearance& appearance_;
    QString runningVersion_;
    std::unique_ptr<QQuickView> view_;
    QUrl link_;
};
