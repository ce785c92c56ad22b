/*
 * Maps the current AppSection to the name, title, tab, page URL and tab list QML reads; each
 * change through setSection emits sectionChanged once, which covers every one of those properties.
 */
#include "App/Shell/Route.hpp"

#include <QVariantMap>

using app::AppSection;

void Route::setSection(AppSection section) {
    // Setting the section already shown emits nothing.
    if (section == section_) return;
    section_ = section;
    emit sectionChanged();
}

QString Route::sectionName() const {
    return QString::fromLatin1(app::name(section_));
}

void Route::setSectionName(const QString& name) {
    // A name appSection cannot map leaves the section unchanged.
    if (const auto section = app::appSection(name.toStdString())) setSection(*section);
}

QString Route::title() const {
    return app::title(section_);
}

QString Route::tab() const {
    return QString::fromLatin1(app::name(app::tabOf(section_)));
}

bool Route::subPage() const {
    return app::isSubPage(section_);
}

QUrl Route::page() const {
    switch (section_) {
    case AppSection::today:
        return QUrl(QStringLiteral("qrc:/journal/TodayPage.qml"));
    case AppSection::memory:
        return QUrl(QStringLiteral("qrc:/journal/MemoryPage.qml"));
    case AppSection::calibration:
        return QUrl(QStringLiteral("qrc:/journal/CalibrationPage.qml"));
    case AppSection::settings:
        return QUrl(QStringLiteral("qrc:/settings/SettingsPage.qml"));
    case AppSection::mac:
        return QUrl(QStringLiteral("qrc:/mac/MacPage.qml"));
    }
    // Reached only by a value no case handles, which gives an empty URL.
    return {};
}

QVariantList Route::tabs() const {
    QVariantList list;
    // Only these three are tabs; memory and calibration are not.
    for (auto section : {AppSection::today, AppSection::settings, AppSection::mac})
        list.append(QVariantMap{{QStringLiteral("section"), QString::fromLatin1(app::name(section))},
                                {QStringLiteral("title"), app::title(section)}});
    return list;
}

void Route::back() {
    // A sub page always returns to Today, whichever tab it sits under.
    if (subPage()) setSection(AppSection::today);
}
