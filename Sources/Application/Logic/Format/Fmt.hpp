#pragma once

#include "Logic/Time/Instant.hpp"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <unicode/locid.h>
#include <unicode/unistr.h>

// The interface language and the number and date formats every page and text
// uses. The language is fixed on first use (or by `useLanguage` before it) and
// only read afterwards, so all of this may run on any thread.
namespace app::Fmt {

// The first of the user's preferred languages (BCP 47, "ja-JP") that is
// English or one of `catalogs` (the languages whose catalog ships, "ja");
// "en" when none matches. A language without its catalog would give English
// texts with that language's numbers, dates and joins.
QString interfaceLanguage(const QStringList& preferred, const QStringList& catalogs);

// Fixes the interface language ("en", "ja") before anything reads it; false
// when it was already fixed. Unset, it follows the system's UI languages among
// the catalogs the application's bundle ships (its Resources directory).
bool useLanguage(const QString& language);

// "en" or the language of a catalog.
const QString& language();
const icu::Locale& locale();

// Assembled texts end sentences with the ideographic full stop and join them
// without spaces in Japanese.
bool japanese();
QString fullStop();
QString joinSentences(const QStringList& sentences);

// 36.25 → "36.3": exactly one fraction digit, halves away from zero.
QString oneDecimal(double value);

// 80 → "80%", through the catalog.
QString percent(std::int64_t value);

// File sizes as Finder words them: "Zero KB", "532 bytes", "14 KB", "1.2 MB".
QString byteCount(std::int64_t bytes);
// The same in kilobytes or megabytes only ("412 KB", "1.1 MB"), as a program's size is shown.
QString kilobytesOrMegabytes(std::int64_t bytes);

// A moment in the local time zone, from an ICU skeleton ("jm", "EEEEdMMMM")
// localized for the interface language, or from a fixed pattern ("EEE").
QString dateFromSkeleton(Instant moment, const char* skeleton);
QString dateFromPattern(Instant moment, const char* pattern);
QString mediumDate(Instant moment);
QString shortTime(Instant moment);

// The first character upper-cased (not locale-specific), the rest unchanged.
QString upperFirst(const QString& text);

QString fromIcu(const icu::UnicodeString& text);

} // namespace app::Fmt
