#pragma once

#include <string_view>

namespace platform {

// Writes every byte, carrying on after interruptions and short writes. False on
// the first error; how much went out is then unknown.
bool writeAll(int fd, std::string_view bytes);

// The same on a socket, without SIGPIPE when the peer has gone.
bool sendAll(int fd, std::string_view bytes);

} // namespace platform
