#pragma once

#include <string>
#include <variant>

namespace Message {

// The service's listening Unix socket at `path`, non-blocking, sending the
// credentials of each message's sender; or why there is none.
std::variant<int, std::string> openListeningSocket(const std::string& path);

} // namespace Message
