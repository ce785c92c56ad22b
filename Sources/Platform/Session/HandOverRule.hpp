#pragma once

namespace platform::handover {

// A start's calls on the session bus, in their order: ask for the name, ask
// whose the holder is, hand it the arguments.
enum class Call { requestName, ownerUser, open };

// What a call came back with.
enum class Answer {
    yes,    // the name is ours now; the holder is our user; the holder took the arguments
    no,     // the name is held; the holder is someone else's; the holder refused the call
    gone,   // the holder left the bus meanwhile
    silent, // nothing before the start's deadline
    noBus,  // the connection to the bus is lost
};

enum class Next {
    ownerUser,   // ask whose the holder is
    open,        // hand the holder the arguments
    again,       // ask for the name once more
    first,       // run: ours is the name
    handedOver,  // end: the running one took the arguments
    alone,       // run: there is no bus to meet another on
    beside,      // run: the holder is not a Tovrin of ours, say so
    busSilent,   // end: the bus does not answer, another may run
    ownerSilent, // end: the running one does not answer, a second would be two
};

Next next(Call call, Answer answer);

} // namespace platform::handover
