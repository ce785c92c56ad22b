#pragma once

// The controller connection, kept usable across the controller's absence. A
// call that found the controller gone, or a connection that closed when the
// Mac restarted, is answered by opening a new one; one line when the
// controller goes, one when it is back.
namespace controller {

// True when keys can be read and written now. Tries to reopen the connection
// when it is lost, once per call, so the retry is bounded by the ticks.
bool linked();

} // namespace controller
