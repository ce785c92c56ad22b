#include "HandOverRule.hpp"

namespace platform::handover {

Next next(Call call, Answer answer) {
    switch (answer) {
    case Answer::yes:
        switch (call) {
        case Call::requestName:
            return Next::first;
        case Call::ownerUser:
            return Next::open;
        case Call::open:
            return Next::handedOver;
        }
        break;
    case Answer::no:
        return call == Call::requestName ? Next::ownerUser : Next::beside;
    case Answer::gone:
        return Next::again;
    // Not knowing is not leave to run: the one that does not answer may be a
    // Tovrin that is only stopped, and would be the second flame once it goes on.
    case Answer::silent:
        return call == Call::open ? Next::ownerSilent : Next::busSilent;
    case Answer::noBus:
        return Next::alone;
    }
    return Next::alone;
}

} // namespace platform::handover
