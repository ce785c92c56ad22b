#pragma once

#include "Logic/Shell/AppSection.hpp"

#include <QObject>
#include <QUrl>
#include <QVariantList>

// Which section of the main window is shown: the one navigation state. Tabs,
// the way back from a sub page, the Today page's rows and the window
// controller write it; the view, the tab strip and the window's title follow.
class Route : public QObject {
    Q_OBJECT
    // "today", "settings", "mac", "memory" or "calibration"; other words are ignored.
    Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY sectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sectionChanged)
    // The highlighted tab: the section, or "today" under it.
    Q_PROPERTY(QString tab READ tab NOTIFY sectionChanged)
    Q_PROPERTY(bool subPage READ subPage NOTIFY sectionChanged)
    Q_PROPERTY(QUrl page READ page NOTIFY sectionChanged)
    // [{section, title}] of the tab strip, in order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
  public:
    using QObject::QObject;

    app::AppSection section() const { return section_; }
    void setSection(app::AppSection section);
    QString sectionName() const;
    void setSectionName(const QString& name);
    QString title() const;
    QString tab() const;
    bool subPage() const;
    QUrl page() const;
    QVariantList tabs() const;

    // From a sub page back to Today; nothing on a tab's own page.
    Q_INVOKABLE void back();

  signals:
    void sectionChanged();

  private:
    app::AppSection section_ = app::AppSection::today;
};
