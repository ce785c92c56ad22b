#pragma once

#include <QString>

// Settings panes and applications (Terminal) as the Mac's workspace opens
// them; the simulated Mac records them. Without it, Terminal is the desktop's
// terminal emulator.
namespace opener {

void openTarget(const QString& target);

} // namespace opener
