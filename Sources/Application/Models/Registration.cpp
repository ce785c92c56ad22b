#include "Models/Registration.hpp"

namespace app::registration {

// Stand-in until the simulated Mac offers its launch service: nothing is
// registered and nothing can be.
Status status() {
    return Status::notRegistered;
}

std::optional<Error> registerDaemon() {
    return Error{3, "The launch service isn\u2019t available."};
}

std::optional<Error> unregisterDaemon() {
    return Error{3, "The launch service isn\u2019t available."};
}

} // namespace app::registration
