/*
 * Reads an M3U playlist in one pass and hands out one record per address line. Scanner, written
 * once for UTF-8 bytes and UTF-16 units, gathers what the lines before an address say and passes
 * it on as EntryViews, which point into the input, so that text must stay alive and unchanged for
 * the whole scan. Two receivers use them: ParsedEmitter makes ParsedChannel values, and
 * CatalogueEmitter builds channels, categories and archives together. countAddressLines applies
 * the same address test beforehand to reserve space.
 */
#include "data/m3u/M3uParser.h"

#include "data/sources/BodyText.h"

#include <QChar>
#include <QCryptographicHash>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tarvo {

ParsedChannel::ParsedChannel(QString name, QString url, std::optional<QString> tvgId, std::optional<QString> tvgLogo,
                             std::optional<QString> groupTitle, QMap<QString, QString> headers)
    : m_name(std::move(name)), m_url(std::move(url)), m_tvgId(std::move(tvgId)), m_tvgLogo(std::move(tvgLogo)),
      m_groupTitle(std::move(groupTitle)), m_headers(std::move(headers)) {}

namespace {

// --- Character-width specific pieces -------------------------------------------------------

// Length of the Unicode white space (or byte-order mark) that starts at p, 0 when none.
int spaceAt(const char* p, const char* end) {
    const auto b0 = static_cast<unsigned char>(*p);
    if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
    if (b0 < 0xC2) return 0;
    const auto left = end - p;
    // A sequence cut off by the end reads its missing bytes as 0, which matches none of the cases.
    const auto b1 = left > 1 ? static_cast<unsigned char>(p[1]) : 0;
    const auto b2 = left > 2 ? static_cast<unsigned char>(p[2]) : 0;
    switch (b0) {
    case 0xC2: // U+0085, U+00A0
        return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
    case 0xE1: // U+1680
        return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
    case 0xE2: // U+2000–U+200A, U+2028, U+2029, U+202F, U+205F
        if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;
    case 0xE3: // U+3000
        return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
    case 0xEF: // U+FEFF
        return (b1 == 0xBB && b2 == 0xBF) ? 3 : 0;
    default: return 0;
    }
}

// Length of the white space that ends just before p, 0 when none.
int spaceBefore(const char* begin, const char* p) {
    // p must be past begin. A last byte of 0x80 or more ends a longer sequence, so the test steps
    // back 2 and then 3 bytes and asks spaceAt to match that exact length: for C2 A0 the step of 2
    // gives 2.
    const auto last = static_cast<unsigned char>(p[-1]);
    if (last < 0x80) return (last == ' ' || (last >= 0x09 && last <= 0x0D)) ? 1 : 0;
    if (p - begin >= 2 && spaceAt(p - 2, p) == 2) return 2;
    if (p - begin >= 3 && spaceAt(p - 3, p) == 3) return 3;
    return 0;
}

// The UTF-16 overloads need no bounds: the white space recognised here takes a single unit.
int spaceAt(const char16_t* p, const char16_t*) { return (QChar(*p).isSpace() || *p == 0xFEFF) ? 1 : 0; }

int spaceBefore(const char16_t*, const char16_t* p) { return (QChar(p[-1]).isSpace() || p[-1] == 0xFEFF) ? 1 : 0; }

QString toText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// Like QString::fromUtf8 on the UTF-8 road, a value loses one leading byte-order mark.
QString toText(std::u16string_view s) {
    if (!s.empty() && s.front() == u'\uFEFF') s.remove_prefix(1);
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// True when a value reads as no text: empty, or only the one leading byte-order mark that
// turning it into text drops.
bool textless(std::string_view s) { return s.empty() || s == "\xEF\xBB\xBF"; }
bool textless(std::u16string_view s) { return s.empty() || (s.size() == 1 && s.front() == u'\uFEFF'); }

template <class Char>
const Char* findChar(const Char* p, const Char* end, Char c) {
    // Both branches return `end` for no hit, which the callers take as the end of the line or
    // text.
    if constexpr (sizeof(Char) == 1) {
        const void* hit = std::memchr(p, c, size_t(end - p));
        return hit ? static_cast<const Char*>(hit) : end;
    } else {
        return std::find(p, end, c);
    }
}

// --- The scanner ---------------------------------------------------------------------------

template <class Char>
using View = std::basic_string_view<Char>;

template <class Char>
View<Char> trimmed(View<Char> s) {
    // Only the view shrinks; the characters stay in place. A carriage return counts as white
    // space, which is how CRLF line ends are handled.
    const Char* b = s.data();
    const Char* e = b + s.size();
    while (b < e) {
        const int n = spaceAt(b, e);
        if (n == 0) break;
        b += n;
    }
    while (e > b) {
        const int n = spaceBefore(b, e);
        if (n == 0) break;
        e -= n;
    }
    return View<Char>(b, size_t(e - b));
}

template <class Char>
bool startsWith(View<Char> s, std::string_view prefix) {
    // Case counts here, unlike in the address and attribute tests: "#extinf" is passed over as an
    // ordinary comment line.
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (s[i] != Char(prefix[i])) return false;
    }
    return true;
}

template <class Char>
char asciiLower(Char c) {
    if (c >= Char('A') && c <= Char('Z')) return char(c - Char('A') + 'a');
    // Anything outside ASCII becomes 0x80, which equals no character of the ASCII words compared
    // against. The test for c >= 0 is for a signed char, where such bytes are negative.
    return c < 0x80 && c >= 0 ? char(c) : '\x80';
}

template <class Char>
bool equalsIgnoringCase(View<Char> s, std::string_view lower) {
    // `lower` has to be lower case already, since only `s` is folded.
    if (s.size() != lower.size()) return false;
    for (size_t i = 0; i < lower.size(); ++i) {
        if (asciiLower(s[i]) != lower[i]) return false;
    }
    return true;
}

template <class Char>
bool startsWithIgnoringCase(View<Char> s, std::string_view lower) {
    return s.size() >= lower.size() && equalsIgnoringCase(s.substr(0, lower.size()), lower);
}

template <class Char>
bool looksLikeUrl(View<Char> line) {
    // A new scheme needs its first letter in countAddressLines as well, or the count falls short.
    return startsWithIgnoringCase(line, "http://") || startsWithIgnoringCase(line, "https://") ||
           startsWithIgnoringCase(line, "rtmp://") || startsWithIgnoringCase(line, "rtsp://") ||
           startsWithIgnoringCase(line, "udp://");
}

template <class Char>
bool isAttrNameChar(Char c) {
    return (c >= Char('a') && c <= Char('z')) || (c >= Char('A') && c <= Char('Z')) ||
           (c >= Char('0') && c <= Char('9')) || c == Char('-');
}

// These values index the header arrays and, added to AttrHeaderFirst, the last slots of m_attrs,
// so they must run from 0 without gaps.
enum Header { UserAgent = 0, Referer = 1, Origin = 2, HeaderCount = 3 };

template <class Char>
int headerFor(View<Char> name) {
    if (equalsIgnoringCase(name, "http-user-agent")) return UserAgent;
    // The playlist spells it with a double r, while the HTTP header that headerName gives is
    // "referer".
    if (equalsIgnoringCase(name, "http-referrer")) return Referer;
    if (equalsIgnoringCase(name, "http-origin")) return Origin;
    return -1;
}

const QString& headerName(int header) {
    static const QString names[HeaderCount] = {QStringLiteral("user-agent"), QStringLiteral("referer"),
                                               QStringLiteral("origin")};
    return names[header];
}

// The attributes an entry can use, as views into the text (absent: null data pointer).
enum Attr {
    TvgId,
    TvgName,
    TvgLogo,
    GroupTitle,
    Catchup,
    CatchupDays,
    CatchupSource,
    AttrHeaderFirst,
    AttrCount = AttrHeaderFirst + HeaderCount
};

template <class Char>
int attrFor(View<Char> name) {
    if (equalsIgnoringCase(name, "tvg-id")) return TvgId;
    if (equalsIgnoringCase(name, "tvg-name")) return TvgName;
    if (equalsIgnoringCase(name, "tvg-logo")) return TvgLogo;
    if (equalsIgnoringCase(name, "group-title")) return GroupTitle;
    if (equalsIgnoringCase(name, "catchup")) return Catchup;
    if (equalsIgnoringCase(name, "catchup-days")) return CatchupDays;
    if (equalsIgnoringCase(name, "catchup-source")) return CatchupSource;
    const int header = headerFor(name);
    // http-referrer, for example, is header 1 and so slot 7 + 1 = 8.
    return header < 0 ? -1 : AttrHeaderFirst + header;
}

// What the lines before an address line said about it, as views into the text.
template <class Char>
struct EntryViews {
    // The views end with the input text, so a receiver that keeps a value has to copy it or be
    // sure the text lives on. An absent attribute and one written as "" both arrive empty.
    View<Char> url;
    View<Char> name; // never empty: the display name, else tvg-name, else the address
    View<Char> tvgId;
    View<Char> tvgLogo;
    View<Char> group;
    View<Char> headers[HeaderCount];
    View<Char> catchup;
    View<Char> catchupDays;
    View<Char> catchupSource;
};

template <class Char, class Sink>
class Scanner {
public:
    explicit Scanner(Sink& sink) : m_sink(sink) {}

    void run(View<Char> text) {
        const Char* p = text.data();
        const Char* const end = p + text.size();
        while (p < end) {
            const Char* nl = findChar(p, end, Char('\n'));
            line(trimmed(View<Char>(p, size_t(nl - p))));
            p = nl + 1;
        }
    }

private:
    void reset() {
        m_name = {};
        std::fill(std::begin(m_attrs), std::end(m_attrs), View<Char>());
        std::fill(std::begin(m_headers), std::end(m_headers), View<Char>());
    }

    void line(View<Char> s) {
        if (s.empty() || startsWith(s, "#EXTM3U")) return;
        if (startsWith(s, "#EXTINF")) {
            extinf(s);
            return;
        }
        if (startsWith(s, "#EXTVLCOPT:")) {
            vlcopt(s.substr(11));
            return;
        }
        // Other # lines are passed over without a reset, so one may stand between #EXTINF and the
        // address.
        if (s[0] == Char('#')) return;
        if (looksLikeUrl(s)) addEntry(s);
        // Runs for any plain line, address or not: details gathered for one line must not leak
        // into the next entry.
        reset();
    }

    void extinf(View<Char> s) {
        // Starting afresh here also drops options from the lines before, so a #EXTVLCOPT line
        // counts only when it comes after its entry's #EXTINF line.
        reset();
        // Every name="value" anywhere in the line; a later duplicate wins.
        const Char* const b = s.data();
        const Char* const e = b + s.size();
        const Char* p = b;
        while (p < e) {
            const Char* eq = findChar(p, e, Char('='));
            // Covers both no further '=' (eq is then e) and one as the last character, so eq[1]
            // below stays inside the line.
            if (eq + 1 >= e) break;
            if (eq[1] != Char('"')) {
                p = eq + 1;
                continue;
            }
            // The name is found by walking back from the '=', but not before p, so it cannot reach
            // into the value just read. In `-1 tvg-id="a"` the walk stops at the space.
            const Char* nameStart = eq;
            while (nameStart > p && isAttrNameChar(nameStart[-1])) --nameStart;
            if (nameStart == eq) {
                p = eq + 1;
                continue;
            }
            const Char* valueStart = eq + 2;
            const Char* close = findChar(valueStart, e, Char('"'));
            // An unclosed quote ends the search, and its text is not taken as a value.
            if (close == e) break;
            const int attr = attrFor(View<Char>(nameStart, size_t(eq - nameStart)));
            if (attr >= 0) m_attrs[attr] = View<Char>(valueStart, size_t(close - valueStart));
            p = close + 1;
        }
        // Kept apart from m_attrs so that a later #EXTVLCOPT line can replace the value; empty
        // ones are left out.
        for (int h = 0; h < HeaderCount; ++h) {
            const View<Char> v = m_attrs[AttrHeaderFirst + h];
            if (!v.empty()) m_headers[h] = v;
        }
        // The display name follows the first comma outside quotes.
        bool quoted = false;
        // Commas inside values do not count: in `group-title="A, B",News` the name is News. After
        // an unclosed quote no comma qualifies, and the name stays empty for addEntry to replace.
        for (const Char* c = b; c < e; ++c) {
            if (*c == Char('"')) {
                quoted = !quoted;
            } else if (*c == Char(',') && !quoted) {
                m_name = trimmed(View<Char>(c + 1, size_t(e - c - 1)));
                break;
            }
        }
    }

    void vlcopt(View<Char> option) {
        const size_t eq = option.find(Char('='));
        if (eq == View<Char>::npos || eq == 0) return;
        const int header = headerFor(trimmed(option.substr(0, eq)));
        const View<Char> value = trimmed(option.substr(eq + 1));
        // An empty value does not clear what the #EXTINF line gave.
        if (header >= 0 && !value.empty()) m_headers[header] = value;
    }

    void addEntry(View<Char> url) {
        EntryViews<Char> e;
        e.url = url;
        e.name = !textless(m_name) ? m_name : !textless(m_attrs[TvgName]) ? m_attrs[TvgName] : url;
        e.tvgId = m_attrs[TvgId];
        e.tvgLogo = m_attrs[TvgLogo];
        e.group = m_attrs[GroupTitle];
        e.catchup = m_attrs[Catchup];
        e.catchupDays = m_attrs[CatchupDays];
        e.catchupSource = m_attrs[CatchupSource];
        std::copy(std::begin(m_headers), std::end(m_headers), std::begin(e.headers));
        m_sink(e);
    }

    Sink& m_sink;
    View<Char> m_name;
    View<Char> m_attrs[AttrCount];
    View<Char> m_headers[HeaderCount];
};

// Turns entry views into ParsedChannel values for a caller's sink.
template <class Char, class Out>
class ParsedEmitter {
public:
    explicit ParsedEmitter(const Out& out) : m_out(out) {}

    void operator()(const EntryViews<Char>& e) {
        QString urlText = toText(e.url);
        // Same start and length mean that the name is the address itself, chosen by addEntry for
        // want of a better one; the converted text is then shared and not made twice.
        QString name = e.name.data() == e.url.data() && e.name.size() == e.url.size() ? urlText : toText(e.name);
        QMap<QString, QString> headers;
        for (int h = 0; h < HeaderCount; ++h) {
            if (!e.headers[h].empty()) headers.insert(headerName(h), toText(e.headers[h]));
        }
        m_out(ParsedChannel(std::move(name), std::move(urlText), optionalText(e.tvgId), optionalText(e.tvgLogo),
                            groupText(e.group), std::move(headers)));
    }

private:
    static std::optional<QString> optionalText(View<Char> v) {
        if (v.empty()) return std::nullopt;
        return toText(v);
    }

    // Group titles repeat across thousands of entries: share one string per distinct title.
    std::optional<QString> groupText(View<Char> v) {
        if (v.empty()) return std::nullopt;
        // Runs of one group skip the hash lookup. Since v is not empty here, the empty initial
        // view cannot match by accident.
        if (v == m_lastGroupView) return m_lastGroup;
        auto it = m_groups.find(v);
        if (it == m_groups.end()) it = m_groups.emplace(v, toText(v)).first;
        m_lastGroupView = v;
        m_lastGroup = it->second;
        return m_lastGroup;
    }

    // Held by reference: the caller's sink must outlive the scan.
    const Out& m_out;
    // The keys are views into the input, so the map is usable only as long as that text is.
    std::unordered_map<View<Char>, QString> m_groups;
    View<Char> m_lastGroupView;
    QString m_lastGroup;
};

// Every address line yields exactly one entry, so counting them sizes the list exactly.
template <class Char>
qsizetype countAddressLines(View<Char> text) {
    qsizetype n = 0;
    const Char* p = text.data();
    const Char* const end = p + text.size();
    while (p < end) {
        const Char* nl = findChar(p, end, Char('\n'));
        const Char* b = p;
        while (b < nl) {
            const int w = spaceAt(b, nl);
            if (w == 0) break;
            b += w;
        }
        // A cheap first-letter filter before the scheme test: h(ttp), r(tmp/tsp), u(dp).
        if (b < nl) {
            const char c = asciiLower(*b);
            if ((c == 'h' || c == 'r' || c == 'u') && looksLikeUrl(View<Char>(b, size_t(nl - b)))) ++n;
        }
        p = nl + 1;
    }
    return n;
}

std::u16string_view wide(QStringView text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::string_view narrow(QByteArrayView utf8) { return std::string_view(utf8.data(), size_t(utf8.size())); }

} // namespace

namespace {

// Builds the catalogue's channels straight from the byte views: no string per text, one id per
// address, one category per distinct group title.
class CatalogueEmitter {
public:
    explicit CatalogueEmitter(M3uParser::Catalogue& out) : m_out(out) {}

    void operator()(const EntryViews<char>& e) {
        const QByteArrayView url(e.url.data(), qsizetype(e.url.size()));
        char id[20];
        streamIdInto(url, id);
        // `t` only points at texts, at `id` and at the input; they have to live until the
        // LiveChannel below is built.
        LiveChannel::Utf8Texts t;
        t.streamId = QByteArrayView(id, 20);
        t.name = QByteArrayView(e.name.data(), qsizetype(e.name.size()));
        if (!e.tvgLogo.empty()) t.icon = QByteArrayView(e.tvgLogo.data(), qsizetype(e.tvgLogo.size()));
        if (!e.tvgId.empty()) t.epgChannelId = QByteArrayView(e.tvgId.data(), qsizetype(e.tvgId.size()));
        t.categoryId = QByteArrayView(categoryFor(e.group));
        t.streamUrl = url;
        const std::optional<M3uCatchup> archive = catchupFor(e);
        // This must come before the append: the size is then the index the new channel is about to
        // get.
        if (archive) m_out.catchups.emplace_back(m_out.channels.size(), *archive);
        m_out.channels.append(LiveChannel(t, m_packer, ++m_number, headersFor(e), archive.has_value()));
    }

    static void streamIdInto(QByteArrayView url, char (&out)[20]) {
        // One hasher per thread is reused and reset, and resultView points into it, so the digest
        // must be read before the next use.
        thread_local QCryptographicHash sha(QCryptographicHash::Sha1);
        sha.reset();
        sha.addData(url);
        const QByteArrayView digest = sha.resultView();
        static const char hex[] = "0123456789abcdef";
        std::memcpy(out, "m3u:", 4);
        // Eight digest bytes give 16 hex digits; with the 4 characters of the prefix they fill the
        // 20 exactly. A byte of 0xAF is written as "af". An address listed twice gives two
        // channels with the same id.
        for (int i = 0; i < 8; ++i) {
            out[4 + i * 2] = hex[(uchar(digest[i]) >> 4) & 0xF];
            out[5 + i * 2] = hex[uchar(digest[i]) & 0xF];
        }
    }

private:
    // Group titles repeat across thousands of entries: one id (and one category) per title.
    const QByteArray& categoryFor(std::string_view group) {
        // The pointer test matters for the first entry: an empty group equals the initial empty
        // view though nothing is stored yet.
        if (m_lastGroup && group == m_lastGroupView) return *m_lastGroup;
        auto it = m_groups.find(group);
        if (it == m_groups.end()) {
            const std::optional<QString> title = group.empty() ? std::nullopt
                                                               : std::optional<QString>(QString::fromUtf8(
                                                                     group.data(), qsizetype(group.size())));
            // Titles are listed by their exact text, categories by id: "News" and "news" give two
            // titles but one category, named after whichever came first.
            if (title) m_out.groupTitles.append(*title);
            const QString id = m3uCategoryId(title);
            auto known = m_ids.find(id);
            if (known == m_ids.end()) {
                known = m_ids.insert(id, id.toUtf8());
                m_out.categories.append(Category(id, m3uCategoryName(title)));
            }
            it = m_groups.emplace(group, known.value()).first;
        }
        m_lastGroupView = group;
        // unordered_map keeps its elements in place when it grows, so this pointer and the
        // returned reference stay good.
        m_lastGroup = &it->second;
        return it->second;
    }

    // Most lists give every entry the same archive (often the same source): share its text.
    std::optional<M3uCatchup> catchupFor(const EntryViews<char>& e) {
        if (e.catchup.empty()) return std::nullopt;
        const auto text = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
        // A result of none is not reused, so such attributes are parsed again for the next entry.
        const bool same = m_lastCatchup && e.catchup == m_lastCatchupText[0] && e.catchupDays == m_lastCatchupText[1] &&
                          e.catchupSource == m_lastCatchupText[2];
        if (same) return m_lastCatchup;
        m_lastCatchupText[0].assign(e.catchup);
        m_lastCatchupText[1].assign(e.catchupDays);
        m_lastCatchupText[2].assign(e.catchupSource);
        m_lastCatchup = M3uCatchup::from(text(e.catchup), text(e.catchupDays), text(e.catchupSource));
        if (!m_lastCatchup) m_lastCatchupText[0].clear();
        return m_lastCatchup;
    }

    // Lists that set headers mostly repeat the same ones: share the map while they do.
    QMap<QString, QString> headersFor(const EntryViews<char>& e) {
        bool any = false;
        bool same = true;
        for (int h = 0; h < HeaderCount; ++h) {
            any = any || !e.headers[h].empty();
            same = same && e.headers[h] == std::string_view(m_lastHeaderText[h]);
        }
        // An entry without headers leaves the remembered ones in place for the next entry that has
        // them.
        if (!any) return {};
        if (same && !m_lastHeaders.isEmpty()) return m_lastHeaders;
        QMap<QString, QString> headers;
        for (int h = 0; h < HeaderCount; ++h) {
            m_lastHeaderText[h].assign(e.headers[h]);
            if (!e.headers[h].empty()) headers.insert(headerName(h), toText(e.headers[h]));
        }
        m_lastHeaders = headers;
        return headers;
    }

    M3uParser::Catalogue& m_out;
    TextPacker m_packer;
    qint64 m_number = 0;
    std::unordered_map<std::string_view, QByteArray> m_groups;
    QHash<QString, QByteArray> m_ids;
    std::string_view m_lastGroupView;
    const QByteArray* m_lastGroup = nullptr;
    std::string m_lastHeaderText[HeaderCount];
    QMap<QString, QString> m_lastHeaders;
    std::optional<M3uCatchup> m_lastCatchup;
    std::string m_lastCatchupText[3];
};

template <class Char, class Out>
void scanInto(View<Char> text, const Out& out) {
    // The emitter lives for one scan, so remembered groups do not pass from one playlist to the
    // next.
    ParsedEmitter<Char, Out> emitter(out);
    Scanner<Char, ParsedEmitter<Char, Out>>(emitter).run(text);
}

} // namespace

void M3uParser::parse(QStringView text, const Sink& sink) { scanInto(wide(text), sink); }

void M3uParser::parseUtf8(QByteArrayView utf8, const Sink& sink) { scanInto(narrow(utf8), sink); }

M3uParser::Catalogue M3uParser::parseCatalogueUtf8(QByteArrayView utf8) {
    Catalogue out;
    // Costs a first pass over the text, in exchange for the list not growing while it fills.
    out.channels.reserve(countEntriesUtf8(utf8));
    CatalogueEmitter emitter(out);
    Scanner<char, CatalogueEmitter>(emitter).run(narrow(utf8));
    return out;
}

QByteArray m3uBodyAsUtf8(const QByteArray& body, QByteArrayView contentType) { return bodyAsUtf8(body, contentType); }

QString m3uStreamId(QByteArrayView urlUtf8) {
    char id[20];
    // Goes through the same routine as the catalogue, so the id of an address matches its channel
    // there.
    CatalogueEmitter::streamIdInto(urlUtf8, id);
    return QString::fromLatin1(id, 20);
}

namespace {

// Letters (with the marks that complete them, as in Devanagari and Thai) and digits of any
// script; in ASCII only a–z and 0–9, which keeps the ids of ASCII titles what they always were.
bool keepsInCategoryId(char32_t c) {
    // Capital ASCII letters are not listed because m3uCategoryId lowers the title first.
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

} // namespace

QString m3uCategoryId(const std::optional<QString>& groupTitle) {
    const QString title = groupTitle.value_or(QString()).trimmed();
    // A missing title and one of white space alone end up in the same category.
    if (title.isEmpty()) return QStringLiteral("ungrouped");
    // One composed form, so a title typed with combining accents files with its precomposed twin.
    const QString folded = title.normalized(QString::NormalizationForm_C).toLower();
    QString id;
    id.reserve(folded.size());
    bool inRun = false;
    // Steps by code point, so a surrogate pair is judged and copied as one, and an unpaired
    // surrogate counts as not kept. A run of characters not kept becomes one underscore: "News &
    // Sport" is folded to "news & sport", and its space, ampersand and space give "news_sport".
    for (qsizetype i = 0; i < folded.size();) {
        qsizetype width = 1;
        char32_t c = folded.at(i).unicode();
        if (folded.at(i).isHighSurrogate() && i + 1 < folded.size() && folded.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1));
            width = 2;
        }
        if (keepsInCategoryId(c)) {
            id.append(QStringView(folded).mid(i, width));
            inRun = false;
        } else if (!inRun) {
            id.append(u'_');
            inRun = true;
        }
        i += width;
    }
    return id;
}

QString m3uCategoryName(const std::optional<QString>& groupTitle) {
    // Uses the same trim and emptiness test as m3uCategoryId, so the name "Ungrouped" goes with
    // the id "ungrouped".
    const QString title = groupTitle.value_or(QString()).trimmed();
    return title.isEmpty() ? QStringLiteral("Ungrouped") : title;
}

qsizetype M3uParser::countEntries(QStringView text) { return countAddressLines(wide(text)); }

qsizetype M3uParser::countEntriesUtf8(QByteArrayView utf8) { return countAddressLines(narrow(utf8)); }

QList<ParsedChannel> M3uParser::parse(QStringView text) {
    QList<ParsedChannel> out;
    out.reserve(countEntries(text));
    // The emitter holds this temporary lambda by reference, which works because the whole scan
    // ends within the statement.
    scanInto(wide(text), [&out](ParsedChannel&& entry) { out.append(std::move(entry)); });
    return out;
}

QList<ParsedChannel> M3uParser::parseUtf8(QByteArrayView utf8) {
    QList<ParsedChannel> out;
    out.reserve(countEntriesUtf8(utf8));
    scanInto(narrow(utf8), [&out](ParsedChannel&& entry) { out.append(std::move(entry)); });
    return out;
}

} // namespace tarvo
