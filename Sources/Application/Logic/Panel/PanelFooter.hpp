#pragma once

#include <QString>

// The panel footer's service word and the attention dot on This Mac, from
// the checkup's overall level.
namespace app {

// The checkup's levels, in rising order of concern.
enum class CheckupLevel { ok, off, todo, broken };

enum class AttentionDot { none, todo, broken };

struct FooterWord {
    QString word;
    AttentionDot dot = AttentionDot::none;
};

// "Service running" while all is set (ok or off); otherwise the checkup's summary.
FooterWord footerWord(CheckupLevel level, const QString& summary);

} // namespace app
