#pragma once

#include <QString>

// The top-up row's texts.
namespace app {

// "100% once", beside the row's title.
QString topUpCaption();

// While a top-up runs: when it ends; otherwise what the switch does.
QString topUpTooltip(bool running, int limit);

} // namespace app
