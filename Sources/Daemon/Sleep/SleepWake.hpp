#pragma once

#include <cstdint>
#include <optional>

// The system's sleep and wake messages. Before sleep the service settles what
// the battery does overnight and only then lets the sleep go ahead; after
// every wake it forgets the sleep and runs a tick at once.

// A sleep or wake message (kIOMessage… type, the id to acknowledge, and the
// system capabilities it carries). Sleep is never held up or refused.
void systemPowerCallback(uint32_t messageType, long long messageId, std::optional<uint32_t> capabilities);

// The pre-sleep plan and its action.
void prepareForSleep();

// Asks for a wake `minutes` from now, replacing this service's earlier one.
void scheduleWake(int minutes);

// Cancels this service's scheduled wake, if there is one.
void cancelScheduledWake();
