/*
 * Turns guide bytes into programme elements, and those elements into rows with epoch-second times.
 * Each piece given to `feed()` is first cleaned into UTF-8 that expat accepts, then parsed; the
 * expat handlers track the nesting depth, collect one `programme` at a time into a single reused
 * element and pass it to the callback when its end tag arrives. `xmltvRowFromElement` takes such
 * an element and applies the time, channel and window rules. `finish()` must come last, because
 * only then are held-back bytes flushed and an incomplete document noticed. Once parsing has
 * failed or been stopped, later calls do nothing but return false.
 */
#include "data/sources/XmltvParser.h"

#include <expat.h>

#include <QSet>

#include <array>
#include <cstring>

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// Element text

std::optional<std::string_view> XmltvElement::attribute(std::string_view name) const {
    // Counts up to `m_attributeCount`, not the vector's size: slots past the count still hold
    // strings of earlier programmes. The view returned points into the element, so it must be used
    // before the element is cleared or refilled.
    for (std::size_t i = 0; i < m_attributeCount; ++i) {
        if (m_attributes[i].first == name) return std::string_view(m_attributes[i].second);
    }
    return std::nullopt;
}

std::optional<QString> XmltvElement::_text(std::string_view name) const {
    for (std::size_t i = 0; i < m_childCount; ++i) {
        const Child& child = m_children[i];
        if (child.name != name) continue;
        QString text = QString::fromUtf8(child.text.data(), qsizetype(child.text.size())).trimmed();
        // The first child with the name decides, even when it is blank; a later one with the same
        // name is not tried.
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

void XmltvElement::addAttribute(const char* name, const char* value) {
    // The vector grows only when every slot is in use. After `clear()` the old slots are
    // overwritten in place, which keeps their capacity.
    if (m_attributeCount == m_attributes.size()) m_attributes.emplace_back();
    auto& slot = m_attributes[m_attributeCount++];
    // Copied because expat's strings are valid only during the handler call.
    slot.first.assign(name);
    slot.second.assign(value);
}

std::string& XmltvElement::addChild(std::string_view name) {
    if (m_childCount == m_children.size()) m_children.emplace_back();
    Child& child = m_children[m_childCount++];
    child.name.assign(name);
    // A reused slot still holds an earlier programme's text, and the caller appends to it, so it
    // has to be emptied here.
    child.text.clear();
    return child.text;
}

// ---------------------------------------------------------------------------------------------
// Times

namespace {

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The caller must have checked that all `count` characters exist and are digits; nothing is
// verified here.
int digits(std::string_view s, std::size_t at, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + (s[at + std::size_t(i)] - '0');
    return v;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 12 gives -1 here, not
// 0. Month 00 relies on this to land in the previous year.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, day 1..31).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // Years are counted from March, so a leap day falls at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and
    // doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

} // namespace

// Example: "20240102030405 +0100" is 03:04:05 local time, one hour ahead of UTC, so the result is
// 02:04:05 UTC, or 1704161045.
std::optional<qint64> XmltvParser::parseXmltvSeconds(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
    // All fourteen digits are required; a shorter form such as a date alone is refused. The check
    // also keeps the reads below inside the view.
    if (s.size() - i < 14) return std::nullopt;
    for (std::size_t k = 0; k < 14; ++k) {
        if (!isDigit(s[i + k])) return std::nullopt;
    }
    const qint64 year = digits(s, i, 4);
    const qint64 month = digits(s, i + 4, 2);
    const qint64 day = digits(s, i + 6, 2);
    const qint64 hour = digits(s, i + 8, 2);
    const qint64 minute = digits(s, i + 10, 2);
    const qint64 second = digits(s, i + 12, 2);
    // Out-of-range fields roll over into the next unit (month 13 is January of the next year),
    // as calendar arithmetic on the parts would.
    const qint64 y = year + floorDiv(month - 1, 12);
    // Month 13 gives a quotient of 1 and m = 12 - 12 + 1 = 1; month 00 gives -1 and m = -1 + 12 +
    // 1 = 12, December of the year before.
    const qint64 m = (month - 1) - floorDiv(month - 1, 12) * 12 + 1;
    // The day is added to the first of the month as a plain count, so day 31 of a 30-day month
    // becomes the 1st of the next.
    qint64 secs = (daysFromCivil(y, m, 1) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;

    std::size_t j = i + 14;
    while (j < s.size() && isAsciiSpace(s[j])) ++j;
    // The offset counts only as a sign directly followed by four digits. Anything else is ignored
    // and the time stays UTC.
    if (j + 5 <= s.size() && (s[j] == '+' || s[j] == '-') && isDigit(s[j + 1]) && isDigit(s[j + 2]) &&
        isDigit(s[j + 3]) && isDigit(s[j + 4])) {
        const qint64 sign = s[j] == '-' ? -1 : 1;
        const qint64 hh = digits(s, j + 1, 2);
        const qint64 mm = digits(s, j + 3, 2);
        // Subtracted because the written time is local: a zone ahead of UTC reaches the same clock
        // time earlier.
        secs -= sign * (hh * 3600 + mm * 60);
    }
    return secs;
}

std::optional<QDateTime> XmltvParser::parseXmltvTime(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    const auto secs = parseXmltvSeconds(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!secs) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*secs, Qt::UTC);
}

// ---------------------------------------------------------------------------------------------
// Titles

std::optional<QString> realProgrammeTitle(const std::optional<QString>& title) {
    if (!title) return std::nullopt;
    // Entries must be lower case, since the lookup below uses the lower-cased title. Built once,
    // on the first call that gets this far.
    static const QSet<QString> fillers = {
        QStringLiteral("no listing available"),
        QStringLiteral("no listing"),
        QStringLiteral("no listings available"),
        QStringLiteral("no listings"),
        QStringLiteral("no programme information"),
        QStringLiteral("no program information"),
        QStringLiteral("no information available"),
        QStringLiteral("no information"),
        QStringLiteral("no data available"),
        QStringLiteral("no data"),
        QStringLiteral("no epg"),
        QStringLiteral("no epg data"),
        QStringLiteral("no epg available"),
        QStringLiteral("not available"),
        QStringLiteral("n/a"),
        QStringLiteral("na"),
        QStringLiteral("-"),
        QStringLiteral("--"),
        QStringLiteral("tba"),
        QStringLiteral("tbc"),
        QStringLiteral("to be announced"),
        QStringLiteral("to be confirmed"),
        QStringLiteral("unknown"),
        QStringLiteral("unknown programme"),
        QStringLiteral("unknown program"),
    };
    const QString t = title->trimmed();
    // Only a whole title matches: " TBA " is dropped, while a longer title that merely contains
    // "unknown" is kept.
    if (t.isEmpty() || fillers.contains(t.toLower())) return std::nullopt;
    return t;
}

bool isEpgFillerTitle(const std::optional<QString>& title) { return !realProgrammeTitle(title).has_value(); }

// ---------------------------------------------------------------------------------------------
// Rows

namespace {

// Gives the channel id in the form rows are stored with, so ids differing only in case or
// surrounding blanks become equal.
QString lowerTrimmedChannel(std::string_view raw) {
    // Guide channel ids are almost always ASCII; lower-case those bytes directly and leave
    // anything else to Qt's Unicode rules.
    bool ascii = true;
    for (char c : raw) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) return QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed().toLower();
    std::size_t b = 0, e = raw.size();
    while (b < e && isAsciiSpace(raw[b])) ++b;
    while (e > b && isAsciiSpace(raw[e - 1])) --e;
    // The characters start out uninitialized; the loop below writes exactly e - b of them. An id
    // of blanks alone gives an empty string, which the caller rejects.
    QString out(qsizetype(e - b), Qt::Uninitialized);
    QChar* dst = out.data();
    for (std::size_t k = b; k < e; ++k) {
        char c = raw[k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        *dst++ = QLatin1Char(c);
    }
    return out;
}

} // namespace

// An absent result means the element is to be skipped, not that the guide is broken. Placeholder
// titles are not filtered here.
std::optional<EpgRow> xmltvRowFromElement(const XmltvElement& element, qint64 windowStart, qint64 windowEnd) {
    const auto startAttr = element.attribute("start");
    if (!startAttr) return std::nullopt;
    const auto start = XmltvParser::parseXmltvSeconds(*startAttr);
    if (!start) return std::nullopt;
    std::optional<qint64> stop;
    if (const auto stopAttr = element.attribute("stop")) stop = XmltvParser::parseXmltvSeconds(*stopAttr);
    // A missing or unreadable stop makes a programme of zero length at its start.
    qint64 end = stop.value_or(*start);
    // Keeps the rule that `stop` is never before `start`.
    if (end < *start) end = *start;
    // Both edges are inclusive: with a window of 100 to 200, a programme from 50 to 100 is kept
    // and one from 50 to 99 is dropped.
    if (end < windowStart || *start > windowEnd) return std::nullopt;
    const auto channelAttr = element.attribute("channel");
    if (!channelAttr) return std::nullopt;
    QString channel = lowerTrimmedChannel(*channelAttr);
    if (channel.isEmpty()) return std::nullopt;

    EpgRow row;
    row.channelId = std::move(channel);
    row.start = *start;
    row.stop = end;
    row.title = element._text("title").value_or(QString());
    row.description = element._text("desc");
    // The sub-title stands in only when there is no description text.
    if (!row.description) row.description = element._text("sub-title");
    return row;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 clean-up in front of the XML reader

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of a valid UTF-8 sequence (that XML also allows) starting at p, 0 when invalid,
// -1 when it may be valid but is cut by the end of the data. When invalid, `badLength`
// receives the length of the broken sequence (its lead and the continuation bytes that
// still fitted), which becomes a single U+FFFD as in the usual UTF-8 decoders.
int validSequence(const unsigned char* p, std::size_t avail, std::size_t* badLength = nullptr) {
    // One byte is the default for a lone bad byte, such as a control character or a stray
    // continuation byte.
    if (badLength) *badLength = 1;
    const unsigned char c = p[0];
    if (c < 0x80) return (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) ? 1 : 0;
    int len;
    // Bounds for the second byte only; later bytes may be anything from 0x80 to 0xBF. Leads 0xE0
    // and 0xF0 raise the lower bound to refuse overlong forms, and 0xF4 lowers the upper one to
    // end at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < len; ++k) {
        // Reached only if the bytes so far fit, so -1 means a good beginning: E2 82 at the end of
        // a piece may still become E2 82 AC.
        if (std::size_t(k) >= avail) return -1;
        const unsigned char b = p[k];
        const unsigned char l = k == 1 ? lo : 0x80;
        const unsigned char h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) {
            // The byte that did not fit is left out and read again as a new start. For E2 82 41
            // the bad length is 2 and the 41 survives as "A".
            if (badLength) *badLength = std::size_t(k);
            return 0;
        }
    }
    // U+FFFE and U+FFFF are not XML characters.
    if (len == 3 && c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) {
        if (badLength) *badLength = 3;
        return 0;
    }
    return len;
}

// Tests eight bytes at once; true when each lies in 0x20 to 0x7F. Subtracting 0x20 from a smaller
// byte borrows and sets its high bit: 0x1F becomes 0xFF, while 0x20 becomes 0x00. A false result
// only sends the caller to the byte-by-byte check.
inline bool wordIsPlainText(std::uint64_t w) {
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    if (w & high) return false;
    // Any byte below 0x20 (newlines and tabs included: they are checked one by one).
    return ((w - ones * 0x20) & ~w & high) == 0;
}

// Keeps a sequence split between two pieces until the rest arrives, so the cut points of the
// download do not affect the text. The view returned by `clean()` points into the input or into
// this object's buffers, and must be used up before the next call.
class Utf8Cleaner {
public:
    // Returns the cleaned bytes: the input itself when nothing needed fixing.
    std::string_view clean(const char* data, std::size_t size, bool last) {
        if (!m_carry.empty()) {
            // A sequence was cut at the end of the previous piece: read it again with this one.
            m_joined.assign(m_carry);
            m_joined.append(data, size);
            m_carry.clear();
            data = m_joined.data();
            size = m_joined.size();
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        std::size_t i = scanValid(p, size);
        if (i == size) return {data, size};
        // From here on the text is rebuilt in `m_out`: valid stretches are copied and each broken
        // sequence is replaced.
        m_out.assign(data, i);
        while (i < size) {
            const std::size_t ok = scanValid(p + i, size - i);
            m_out.append(data + i, ok);
            i += ok;
            if (i >= size) break;
            std::size_t bad = 1;
            const int n = validSequence(p + i, size - i, &bad);
            if (n < 0) {
                // More data may complete the sequence, so its bytes (three at most) are held back
                // and left out of this piece's output.
                if (!last) {
                    m_carry.assign(data + i, size - i);
                    break;
                }
                // Nothing more will come, so the whole tail becomes one U+FFFD.
                bad = size - i; // cut by the end of the document
            }
            // An invalid sequence, a forbidden control character or a sequence cut by the end.
            m_out.append(kReplacement);
            i += bad;
        }
        return m_out;
    }

private:
    // Length of the valid prefix of p.
    static std::size_t scanValid(const unsigned char* p, std::size_t size) {
        std::size_t i = 0;
        while (i < size) {
            if (i + 8 <= size) {
                // Copied with memcpy because p + i need not be aligned for a 64-bit read.
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                if (wordIsPlainText(w)) {
                    i += 8;
                    continue;
                }
            }
            const int n = validSequence(p + i, size - i);
            // Stops at an invalid sequence and at a cut one alike; `clean()` asks again to tell
            // them apart.
            if (n <= 0) return i;
            i += std::size_t(n);
        }
        return i;
    }

    std::string m_carry;
    std::string m_joined;
    std::string m_out;
};

// "x:programme" gives "programme". The view points into expat's own string, so it must be copied
// to outlive the handler.
std::string_view localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The push parser

struct XmltvStreamParser::Impl {
    // Stays valid because the parser object can be neither copied nor moved.
    XmltvStreamParser* owner{nullptr};
    XML_Parser parser{nullptr};
    ProgrammeFn onProgramme;
    Utf8Cleaner cleaner;
    XmltvElement element;
    int depth{0};
    int programmeDepth{-1};     // depth of the open programme, -1 outside one
    // Points into the element's child list, which may move when a child is added. That is harmless
    // because a new direct child starts only after the previous one has closed, and the pointer is
    // then set afresh.
    std::string* text{nullptr}; // the text of the programme's open child, if any

    // The first reason is kept. Stopping makes XML_Parse return an error, and
    // `failWithParserError` leaves a message that is already set alone.
    void reject(const QString& why) {
        if (owner->m_error.isEmpty()) owner->m_error = why;
        XML_StopParser(parser, XML_FALSE);
    }

    static void XMLCALL startElement(void* ud, const XML_Char* name, const XML_Char** atts) {
        auto* d = static_cast<Impl*>(ud);
        ++d->depth;
        if (d->programmeDepth < 0) {
            if (localName(name) != "programme") return;
            // With `tv` at depth 1 and a `programme` at depth 2, its direct children are at depth
            // 3. The element need not be at a fixed depth.
            d->programmeDepth = d->depth;
            d->element.clear();
            for (const XML_Char** a = atts; a[0]; a += 2) d->element.addAttribute(a[0], a[1]);
            return;
        }
        // Deeper elements leave `text` as it is, so their characters go to the direct child around
        // them. A `programme` nested in another is treated the same way and starts no element of
        // its own.
        if (d->depth == d->programmeDepth + 1) {
            d->text = &d->element.addChild(localName(name));
        }
    }

    static void XMLCALL endElement(void* ud, const XML_Char*) {
        auto* d = static_cast<Impl*>(ud);
        if (d->programmeDepth >= 0) {
            if (d->depth == d->programmeDepth) {
                // Closed before the callback runs, so the next `programme` starts afresh. The
                // element is reused then, and the callback must copy whatever it wants to keep.
                d->programmeDepth = -1;
                d->text = nullptr;
                if (!d->onProgramme(d->element)) {
                    d->owner->m_stopped = true;
                    XML_StopParser(d->parser, XML_FALSE);
                }
            } else if (d->depth == d->programmeDepth + 1) {
                // Blanks between children now belong to no one and are dropped by `characters`.
                d->text = nullptr;
            }
        }
        // Lowered last, so the comparisons above see the same depth as the matching start tag did.
        --d->depth;
    }

    static void XMLCALL characters(void* ud, const XML_Char* s, int len) {
        auto* d = static_cast<Impl*>(ud);
        // Appends because expat may deliver one run of text in several calls, for instance around
        // a character reference or a line break.
        if (d->text) d->text->append(s, std::size_t(len));
    }

    static void XMLCALL startDoctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*,
                                     int hasInternalSubset) {
        // `<!DOCTYPE tv SYSTEM "xmltv.dtd">` is what most guide generators write; it is harmless
        // because the DTD is never loaded. Declarations inside the document are where entity
        // expansion attacks live, and no real guide needs them.
        if (hasInternalSubset) {
            static_cast<Impl*>(ud)->reject(
                QStringLiteral("Guide rejected: it carries its own DTD, which is not allowed"));
        }
    }

    static void XMLCALL entityDecl(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                   const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<Impl*>(ud)->reject(QStringLiteral("Guide rejected: it declares entities, which are not allowed"));
    }
};

XmltvStreamParser::XmltvStreamParser(ProgrammeFn onProgramme) : m_impl(std::make_unique<Impl>()) {
    m_impl->owner = this;
    m_impl->onProgramme = std::move(onProgramme);
    // The encoding argument overrides whatever the document declares.
    m_impl->parser = XML_ParserCreate("UTF-8");
    XML_Parser p = m_impl->parser;
    // The handlers get the Impl itself, whose address stays fixed as long as `m_impl` owns it.
    XML_SetUserData(p, m_impl.get());
    XML_SetElementHandler(p, &Impl::startElement, &Impl::endElement);
    XML_SetCharacterDataHandler(p, &Impl::characters);
    XML_SetStartDoctypeDeclHandler(p, &Impl::startDoctype);
    XML_SetEntityDeclHandler(p, &Impl::entityDecl);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmltvStreamParser::~XmltvStreamParser() {
    if (m_impl->parser) XML_ParserFree(m_impl->parser);
}

void XmltvStreamParser::failWithParserError() {
    // A deliberate stop also surfaces as an expat error. It must not replace the rejection reason,
    // nor turn a stop asked for by the callback into a failure.
    if (!m_error.isEmpty() || m_stopped) return;
    XML_Parser p = m_impl->parser;
    m_error = QStringLiteral("Guide is not valid XML: %1 (line %2)")
                  .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p))))
                  .arg(qulonglong(XML_GetCurrentLineNumber(p)));
}

bool XmltvStreamParser::parse(const char* data, std::size_t size, bool last) {
    // An expat parser that was stopped for good or has failed cannot continue, so it is not called
    // again.
    if (failed() || m_stopped) return false;
    const std::string_view clean = m_impl->cleaner.clean(data, size, last);
    // expat takes int lengths: hand over big pieces in slices.
    std::size_t off = 0;
    constexpr std::size_t kSlice = 1 << 30;
    // The body runs at least once: `finish()` usually arrives with no bytes, and expat must still
    // be told that the document is over.
    do {
        const std::size_t n = std::min(kSlice, clean.size() - off);
        // Only the last slice of the last piece ends the document; setting it earlier would make
        // expat refuse the slices that follow.
        const bool final = last && off + n == clean.size();
        if (XML_Parse(m_impl->parser, clean.data() + off, int(n), final ? 1 : 0) != XML_STATUS_OK) {
            failWithParserError();
            return false;
        }
        off += n;
    } while (off < clean.size());
    return !failed() && !m_stopped;
}

bool XmltvStreamParser::feed(const char* data, std::size_t size) {
    // An empty piece changes nothing and just reports the current state.
    if (size == 0) return !failed() && !m_stopped;
    return parse(data, size, false);
}

// Also flushes a sequence still held by the cleaner. After a stop by the callback this returns
// false with an empty `errorText()`, so check `stopped()` to tell that from a failure.
bool XmltvStreamParser::finish() { return parse("", 0, true); }

} // namespace tarvo
