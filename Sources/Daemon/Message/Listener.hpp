#pragma once

#include <cstddef>
#include <cstdint>
#include <uv.h>

// The message service's listener: a Unix socket in the system's run directory,
// one request per connection. A client is accepted only when the process that
// connected runs the application signed by this service's own team; its
// request is read only then, and only bytes that this same process sent count.
namespace Message {

inline constexpr std::size_t maxOpenConnections = 64;
inline constexpr uint64_t readTimeoutMs = 5000; // real time: a peer that says nothing is let go

} // namespace Message

// Listens on the loop; logs "XPC listening on com.tovrin.daemon.xpc".
void startXPCListener(uv_loop_t* loop);
