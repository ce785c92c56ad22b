#pragma once

#include "Logic/Update/UpdateFacts.hpp"

#include <QString>

// The update checker's state in words: `status` is the full sentence (the
// updates cell's help, the This Mac page), `shortWords` the few words the
// Settings strip has room for. Both read the facts and change nothing.
namespace app::UpdateWords {

QString status(const UpdateFacts& facts);
// `short` is a keyword in C++.
QString shortWords(const UpdateFacts& facts);

} // namespace app::UpdateWords
