/*
 * Formats numbers, byte sizes, percentages and dates in the interface language, using ICU for
 * numbers and dates and Qt for translated templates. The language is fixed once per process, the
 * first time it is asked for. An earlier useLanguage request wins; otherwise the choice is the
 * first preferred system language that is English or has a shipped catalog. After that,
 * useLanguage is refused, so every ICU formatter built from locale() matches the installed
 * catalog. Skeleton and pattern date formats are cached per template under a lock, while styled
 * date formats and decimal formatters are made on each call.
 */
#include "Logic/Format/Fmt.hpp"

#include "Logic/Format/Catalog.hpp"
#include "Logic/Time/DefaultZone.hpp"

#include <QCoreApplication>
#include <QLocale>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <utility>

namespace app::Fmt {
namespace {

struct Language {
    QString name;
    icu::Locale locale;
};

std::mutex languageMutex;
std::optional<QString> requestedLanguage;
// Set when current() decides the language. From then on useLanguage returns false.
bool languageFixed = false;

const Language& current() {
    // The static is initialised once, on first use, even across threads. The lambda holds
    // languageMutex, so a concurrent useLanguage either lands before the choice or is refused.
    static const Language fixed = [] {
        std::lock_guard lock(languageMutex);
        languageFixed = true;
        const QString name = requestedLanguage ? *requestedLanguage
                                               : interfaceLanguage(QLocale::system().uiLanguages(),
                                                                   shippedCatalogs(bundleResources()));
        return Language{name, icu::Locale(name.toUtf8().constData())};
    }();
    return fixed;
}

std::optional<double> icuDate(Instant moment) {
    const double seconds = secondsSince1970(moment);
    // Rejects NaN, infinities and moments more than 1e11 s (about 3,170 years) from 1970, before
    // converting to ICU's milliseconds.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) return std::nullopt;
    return seconds * 1000.0;
}

QString formatWith(const icu::DateFormat& format, Instant moment) {
    const auto date = icuDate(moment);
    // A rejected moment formats as an empty string.
    if (!date) return {};
    icu::UnicodeString text;
    format.format(*date, text);
    return fromIcu(text);
}

// Asks the locale's pattern generator for its best pattern for the skeleton. If either step fails,
// the skeleton text itself is used as the pattern.
icu::UnicodeString bestPattern(const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale(), status));
    icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(skeleton);
    if (U_SUCCESS(status)) {
        auto best = generator->getBestPattern(pattern, status);
        if (U_SUCCESS(status)) pattern = best;
    }
    return pattern;
}

enum class Template { skeleton, pattern };

// Making a date format (the pattern for a skeleton, the language's symbols)
// costs far more than using one, and the chart's readout formats a time on
// every pointer move: one format per template is kept for the process. A
// format must not be used by two threads at once, hence the lock.
QString formatted(Instant moment, Template kind, const char* text) {
    static std::mutex mutex;
    static std::map<std::pair<Template, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    std::lock_guard lock(mutex);
    // operator[] inserts an empty slot on first use. A failed construction returns before filling
    // it, so the next call tries again.
    auto& format = formats[{kind, text}];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(
            kind == Template::skeleton ? bestPattern(text) : icu::UnicodeString::fromUTF8(text), locale(),
            status);
        if (U_FAILURE(status)) return {};
        format = std::move(made);
    }
    // Applied on every use, cached or new, before formatting.
    followDefaultZone(*format);
    return formatWith(*format, moment);
}

QString styled(Instant moment, icu::DateFormat::EStyle date, icu::DateFormat::EStyle time) {
    // Style formats are made afresh on each call, unlike the cached template formats.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(date, time, locale()));
    if (!format) return {};
    return formatWith(*format, moment);
}

QString decimal(double value, int fractionDigits, bool fixed) {
    namespace number = icu::number;
    // Fixed precision keeps trailing zeros (2 with one digit gives "2.0"). The other precision
    // drops them and shows at most fractionDigits digits.
    const auto precision = fixed ? number::Precision::fixedFraction(fractionDigits)
                                 : number::Precision::maxFraction(fractionDigits);
    UErrorCode status = U_ZERO_ERROR;
    // ICU rounds half to even by default; figures here round half away from zero.
    auto text = number::NumberFormatter::withLocale(locale())
                    .precision(precision)
                    .roundingMode(UNUM_ROUND_HALFUP)
                    .formatDouble(value, status)
                    .toString(status);
    // On an ICU error the result is QString::number's unlocalised text.
    if (U_FAILURE(status)) return QString::number(value);
    return fromIcu(text);
}

} // namespace

QString interfaceLanguage(const QStringList& preferred, const QStringList& catalogs) {
    // English is the source text; every other language needs its catalog.
    for (const auto& entry : preferred) {
        // Keeps only the language part, lower-cased: "ja-JP" and "ja_JP" both give "ja".
        const QString code = entry.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        // The first usable entry wins, so the order of preference decides. Example: preferred
        // fr-FR then ja-JP, with only a ja catalog shipped, gives "ja".
        if (code == QLatin1String("en") || catalogs.contains(code)) return code;
    }
    return QStringLiteral("en");
}

bool useLanguage(const QString& language) {
    std::lock_guard lock(languageMutex);
    // Refused once current() has fixed the language.
    if (languageFixed) return false;
    requestedLanguage = language;
    return true;
}

const QString& language() {
    return current().name;
}
const icu::Locale& locale() {
    return current().locale;
}

bool japanese() {
    return language().startsWith(QLatin1String("ja"));
}

QString fullStop() {
    return japanese() ? QStringLiteral("\u3002") : QStringLiteral(".");
}

QString joinSentences(const QStringList& sentences) {
    // Japanese sentences run on with no space between them; other languages join with one space.
    return sentences.join(japanese() ? QString() : QStringLiteral(" "));
}

QString oneDecimal(double value) {
    // Built once, on first call, from the language that is already fixed by then.
    static const auto formatter = icu::number::NumberFormatter::withLocale(locale())
                                      .precision(icu::number::Precision::fixedFraction(1))
                                      .roundingMode(UNUM_ROUND_HALFUP);
    UErrorCode status = U_ZERO_ERROR;
    auto text = formatter.formatDouble(value, status).toString(status);
    // An empty or failed result falls back to QString::number's text.
    if (U_FAILURE(status) || text.isEmpty()) return QString::number(value);
    return fromIcu(text);
}

QString percent(std::int64_t value) {
    return QCoreApplication::translate("Fmt", "%1%").arg(static_cast<qlonglong>(value));
}

QString byteCount(std::int64_t bytes) {
    if (bytes == 0) return QCoreApplication::translate("Fmt", "Zero KB");
    // Only ±1 take the singular form.
    if (bytes == 1 || bytes == -1)
        return QCoreApplication::translate("Fmt", "%1 byte").arg(decimal(double(bytes), 0, false));
    const double size = static_cast<double>(bytes);
    // Units step by powers of 1000. Example: 1,500,000 bytes gives 1.5 MB, and 2,345,678,901 bytes
    // gives 2.35 GB, rounding half up with at most two fraction digits.
    if (std::fabs(size) < 1e3)
        return QCoreApplication::translate("Fmt", "%1 bytes").arg(decimal(size, 0, false));
    if (std::fabs(size) < 1e6)
        return QCoreApplication::translate("Fmt", "%1 KB").arg(decimal(size / 1e3, 0, false));
    if (std::fabs(size) < 1e9)
        return QCoreApplication::translate("Fmt", "%1 MB").arg(decimal(size / 1e6, 1, false));
    if (std::fabs(size) < 1e12)
        return QCoreApplication::translate("Fmt", "%1 GB").arg(decimal(size / 1e9, 2, false));
    return QCoreApplication::translate("Fmt", "%1 TB").arg(decimal(size / 1e12, 2, false));
}

// Zero gets no special wording here and reads as 0 KB. 999,999 bytes rounds up to a thousand KB
// rather than switching to MB.
QString kilobytesOrMegabytes(std::int64_t bytes) {
    const double size = static_cast<double>(bytes);
    if (std::fabs(size) < 1e6)
        return QCoreApplication::translate("Fmt", "%1 KB").arg(decimal(size / 1e3, 0, false));
    return QCoreApplication::translate("Fmt", "%1 MB").arg(decimal(size / 1e6, 1, false));
}

QString dateFromSkeleton(Instant moment, const char* skeleton) {
    return formatted(moment, Template::skeleton, skeleton);
}

QString dateFromPattern(Instant moment, const char* pattern) {
    return formatted(moment, Template::pattern, pattern);
}

QString mediumDate(Instant moment) {
    return styled(moment, icu::DateFormat::kMedium, icu::DateFormat::kNone);
}
QString shortTime(Instant moment) {
    return styled(moment, icu::DateFormat::kNone, icu::DateFormat::kShort);
}

QString upperFirst(const QString& text) {
    if (text.isEmpty()) return text;
    // A surrogate pair is read as one code point, so a character outside the Basic Multilingual
    // Plane is upper-cased whole and its two units are skipped.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : text.at(0).unicode();
    const auto width = QChar::requiresSurrogates(first) ? 2 : 1;
    return QString::fromUcs4(&first, 1).toUpper() + text.mid(width);
}

QString fromIcu(const icu::UnicodeString& text) {
    // ICU's UnicodeString holds UTF-16 units, as QString does, so its buffer is taken unit for
    // unit.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace app::Fmt
