#pragma once

#include "Logic/Update/Appcast.hpp"

#include <QString>

// The words of the small window that tells the user about an update found by
// a check they asked for. Tovrin only opens the release's page in the browser;
// nothing is downloaded or installed by the application itself.
namespace app {

struct UpdatePrompt {
    QString title;
    QString body;
    QString note;     // critical updates only; empty otherwise
    QString download; // the button that opens the link
    QString later;
};

UpdatePrompt updatePrompt(const UpdateItem& item, const QString& runningVersion);

} // namespace app
