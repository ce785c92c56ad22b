#pragma once

#include <string>
#include <vector>

namespace macsim {

// `macsim serve ...`; returns the exit code.
int serve(const std::vector<std::string>& args);
// The control commands (`macsim status`, `plug`, ...); returns the exit code.
int control(const std::string& command, const std::vector<std::string>& args);
void usage();

} // namespace macsim
