/*
 * Turns loosely formatted catalogue values into the texts, UTC times and years that the model
 * types store. The date and year readers try one form after another and give an absent value when
 * none fits, while the Base64 reader hands back the text as sent whenever decoding is doubtful.
 * The character tests behind those choices sit in the unnamed namespace, and no state is kept
 * between calls.
 */
#include "data/models/ModelHelpers.h"

#include <QByteArray>
#include <QTimeZone>

namespace tarvo::model {

namespace {

bool looksLikeBase64(const QString& text) {
    // Base64 comes in groups of four characters, so a five-letter word such as "Hello" is ruled
    // out before the scan.
    if (text.isEmpty() || text.size() % 4 != 0) return false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                              c == u'+' || c == u'/';
        if (!alphabet) break;
    }
    // Padding needs something before it: "====" stops the first loop at once and is refused here.
    if (i == 0) return false;
    for (; i < n; ++i) {
        if (text[i] != u'=') return false;
    }
    return true;
}

bool isCleanText(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // QString::fromUtf8 puts U+FFFD where bytes are not valid UTF-8, so this character means
        // the decoded bytes were not text.
        if (c == 0xFFFD) return false;
        if (c < 32 && c != 9 && c != 10 && c != 13) return false;
    }
    return true;
}

std::optional<QString> firstFourDigits(const QString& text) {
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // In "01.05.1995" the dots reset the runs of two, and the fourth digit at i = 9 gives
            // mid(6, 4), "1995".
            if (++run == 4) return text.mid(i - 3, 4);
        } else {
            run = 0;
        }
    }
    return std::nullopt;
}

// The four digits of the first "(dddd)" in the text.
std::optional<QString> parenthesisedYear(const QString& text) {
    // The bound keeps text[i + 5] in range. In "Heat (1995)" the brackets stand at 5 and 10, and
    // the result is mid(6, 4).
    for (qsizetype i = 0; i + 5 < text.size(); ++i) {
        if (text[i] != u'(' || text[i + 5] != u')') continue;
        bool digits = true;
        for (qsizetype k = 1; k <= 4 && digits; ++k) {
            const char16_t c = text[i + k].unicode();
            digits = c >= u'0' && c <= u'9';
        }
        if (digits) return text.mid(i + 1, 4);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> maybeBase64(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    if (!looksLikeBase64(*text)) return text;
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return text;
    QString clean = QString::fromUtf8(*decoded);
    // "News" has the shape of Base64 but decodes to the bytes 35 EC 2C, which are not UTF-8, so it
    // is returned as sent.
    if (!isCleanText(clean)) return text;
    return clean;
}

std::optional<QDateTime> timestampValue(json::JsonValue value) {
    const auto secs = json::parseInt(value);
    if (!secs || *secs <= 0) return std::nullopt;
    // A stamp beyond what QDateTime can hold gives an invalid time; it counts as absent, so the
    // programme falls back to its start text (or the start) instead of carrying a broken time.
    QDateTime t = QDateTime::fromSecsSinceEpoch(*secs, QTimeZone::utc());
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<QDateTime> parseDateString(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString iso = *text;
    const qsizetype space = iso.indexOf(u' ');
    if (space >= 0) iso[space] = u'T';
    QDateTime t = QDateTime::fromString(iso + u'Z', Qt::ISODate);
    if (!t.isValid()) {
        // A text with its own offset, such as "20:30:00+02:00", is unreadable with the added Z and
        // is read again without it; that example ends as 18:30 UTC.
        t = QDateTime::fromString(iso, Qt::ISODate);
        if (!t.isValid()) return std::nullopt;
        // Provider times without a zone are UTC, never the viewer's local time.
        if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), QTimeZone::utc());
    }
    return t.toUTC();
}

std::optional<QString> yearOf(json::JsonValue map, std::initializer_list<std::string_view> releaseKeys) {
    // A "year" shorter than four characters counts as missing and the release keys are tried next.
    if (const auto year = json::parseString(map["year"]); year && year->size() >= 4) return year->left(4);
    if (const auto release = json::parseFirstString(map, releaseKeys)) {
        if (auto digits = firstFourDigits(*release)) return digits;
    }
    if (const auto name = json::parseString(map["name"])) return parenthesisedYear(*name);
    return std::nullopt;
}

json::JsonValue mapOrEmpty(json::JsonValue value) { return value.isObject() ? value : json::JsonValue(); }

} // namespace tarvo::model
