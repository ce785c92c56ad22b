#pragma once

#include "Logic/Service/ProbeAnswer.hpp"

#include <QFuture>
#include <QString>
#include <chrono>

// Whether this Mac can be driven, and how: the bundle's own charge service
// run as a command-line tool ("--probe --json"), its one JSON object read.
// Onboarding asks it once, at its checking step.
namespace app::HardwareProbe {

using probe::Result;

// A probe that has not answered by then is killed: onboarding must never hang on it.
inline constexpr std::chrono::seconds timeLimit{20};

// The check off the GUI thread; exactly one result per call.
QFuture<Result> run();
// The check itself; blocks until the child has answered and ended, or the limit.
Result probe(std::chrono::milliseconds limit = timeLimit);

// The sentence for a refusal, naming this Mac's macOS version.
QString message(probe::Unsupported kind);

// The service executable's size ("412 KB"), "—" when it cannot be read.
QString daemonSizeText();

} // namespace app::HardwareProbe
