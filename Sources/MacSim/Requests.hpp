#pragma once

#include "Machine.hpp"

#include <optional>
#include <string>

namespace macsim {

// Answers one request that needs only the machine (no connection state).
// Nothing when the op is not one of these.
std::optional<Json> machineRequest(Machine& machine, const std::string& op, const Json& request,
                                   const Peer& peer);

// The controller's struct call as a client's request reaches it: a write
// without root is refused as on a Mac.
platform::IOReturn controllerCall(Machine& machine, uint32_t connection, uint32_t selector,
                                  const record::Record& input, record::Record& output, const Peer& peer);

Json failure(const std::string& error);
// The refusal of a request that takes root.
std::string notRoot(const std::string& op);
Json profilesList();

// Field readers that never throw; nothing when missing, of the wrong type or
// out of bounds.
std::optional<std::string> textField(const Json& request, const char* name, std::size_t maxLength = 256);
std::optional<uint64_t> unsignedField(const Json& request, const char* name, uint64_t max);
std::optional<double> numberField(const Json& request, const char* name);

} // namespace macsim
