/*
 * Opens a target through the platform workspace. Only when that fails for the terminal target does
 * it launch x-terminal-emulator detached; other failures are dropped.
 */
#include "App/Desktop/Opener.hpp"

#include "Models/OnboardingModel.hpp"
#include "Platform/Workspace.hpp"

#include <QProcess>

namespace opener {

void openTarget(const QString& target) {
    if (platform::workspace::open(target.toStdString())) return;
    if (target == QLatin1String(app::OnboardingModel::terminalApplication))
        QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {});
}

} // namespace opener
