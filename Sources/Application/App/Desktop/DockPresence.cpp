/*
 * Decides the application's Dock policy from its top-level windows. update queues decide on the
 * shared instance. decide records every window's visibility and level and asks the dock logic for
 * a policy. Only on a change does it store and log the policy, raise the first visible
 * normal-level window when becoming regular, and emit policyChanged.
 */
#include "App/Desktop/DockPresence.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <vector>

int DockPresence::level(const QWindow& window) {
    if (window.flags() & Qt::WindowStaysOnTopHint) return 1;
    const auto type = window.type();
    return type == Qt::Window || type == Qt::Dialog ? app::dock::normalLevel : 1;
}

DockPresence& DockPresence::shared() {
    // Created once and parented to the application, so it lives as long as qApp.
    static DockPresence* presence = new DockPresence(qApp);
    return *presence;
}

void DockPresence::update() {
    QMetaObject::invokeMethod(&shared(), &DockPresence::decide, Qt::QueuedConnection);
}

void DockPresence::decide() {
    std::vector<app::dock::Window> windows;
    QWindow* ordinary = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        windows.push_back({window->isVisible(), level(*window)});
        if (!ordinary && window->isVisible() && level(*window) == app::dock::normalLevel) ordinary = window;
    }
    const auto wanted = app::dock::wanted(windows);
    if (wanted == policy_) return;
    policy_ = wanted;
    std::fprintf(stderr, "Tovrin: Dock presence %s\n",
                 wanted == app::dock::Policy::regular ? "regular" : "accessory");
    if (wanted == app::dock::Policy::regular && ordinary) ordinary->requestActivate();
    emit policyChanged();
}
