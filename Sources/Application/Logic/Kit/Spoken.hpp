#pragma once

#include <QString>

// What a screen reader is given to say for a text the screen shows: the same
// words, with the symbols that stand for words on the screen said as words.
// A reader at its usual punctuation reads "·" as "middle dot", "→" as "right
// arrow" and "50–70%" as "50 en dash 70%", which tells a listener nothing the
// sentence meant; a dash between words it leaves to the voice's pause.
namespace app {

// "Charging → 80%" → "Charging to 80%"; "Resting range · tops up" →
// "Resting range, tops up"; "System Settings ▸ Battery" → "System Settings,
// then Battery"; "60–80%" → "60 to 80%". A symbol alone says nothing.
QString spoken(const QString& shown);

} // namespace app
