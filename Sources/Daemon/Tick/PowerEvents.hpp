#pragma once

#include <uv.h>

// The power-source change notification and the system's sleep and wake
// messages, delivered on the loop. Power-source changes run the tick; sleep
// and wake messages go to their handler.
namespace PowerEvents {

// False when the Mac offers no notification (the service then relies on the heartbeat).
bool start(uv_loop_t* loop);

// After the Mac went away and came back: subscribes again (one line when it
// works; the loss was said once when it happened). Nothing while they run.
void resubscribe(uv_loop_t* loop);

// Lets a sleep that the system asked about go ahead.
bool allowPowerChange(long long messageId);

} // namespace PowerEvents
