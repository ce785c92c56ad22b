#pragma once

#include <QString>

namespace app::onboarding {

// One of our own sentences as rich text: everything escaped, then each
// **pair** of asterisks made bold. Texts from outside never pass through here;
// they are shown as plain text.
QString boldMarkup(const QString& ownText);

} // namespace app::onboarding
