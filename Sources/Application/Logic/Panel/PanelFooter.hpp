#pragma once

#include "Logic/Checkup/Checkup.hpp"

#include <QString>

// The panel footer's service word and the attention dot on This Mac, from
// the checkup's overall level.
namespace app {

enum class AttentionDot { none, todo, broken };

struct FooterWord {
    QString word;
    AttentionDot dot = AttentionDot::none;
};

// "Service running" while all is set (ok or off); otherwise the checkup's summary.
FooterWord footerWord(Checkup::Level level, const QString& summary);

} // namespace app
