/*
 * Reads a series-detail answer that arrives in chunks, without holding the raw text of all its
 * episodes. feed() splits the bytes: each season inside "episodes" goes to m_decoder, and the
 * other members are gathered in m_rest as a smaller JSON object. m_where tells which container the
 * next byte belongs to and m_phase what is expected there; both outlast a call, so a chunk may end
 * at any byte. After the last chunk finish() parses m_rest, and takeSeries() then joins it with
 * the collected seasons. restart() must come before another answer.
 */
#include "data/models/SeriesInfoStream.h"

#include "data/models/JsonReaders.h"

#include <QString>

#include <string>
#include <utility>

namespace tarvo::json {

namespace {

constexpr bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a bare number, flag or null ends.
constexpr bool endsBareValue(char c) {
    // The openers and the quote end a bare value too, so in 12{ the scan stops at the brace and
    // the phase after the value refuses it.
    return isBlankByte(c) || c == ',' || c == ']' || c == '}' || c == '[' || c == '{' || c == '"';
}

// Kept with its quotes because m_key holds the raw bytes of the key, quotes included.
const QByteArray kEpisodesKey = QByteArrayLiteral("\"episodes\"");

// Reads each byte as one character, so E9 becomes the two bytes C3 A9.
QByteArray latin1AsUtf8(const QByteArray& latin1) { return QString::fromLatin1(latin1).toUtf8(); }

} // namespace

Episode SeriesInfoStream::EpisodeReader::operator()(simdjson::dom::object item) const {
    // The season is read through the pointer at the time of the call, so one decoder serves every
    // season. beginSeason() must therefore set m_season before any byte of that season is decoded.
    return Episode::fromJson(item, *season);
}

// Answers true when the value has ended; taken tells whether c was part of it. A string or
// container ends with its own last byte, but in 12, the number is known to be over only at the
// comma, which is left for the caller. In {"a":[1]} the depth goes 1, 2, 1, 0 and the last brace
// ends the value.
bool SeriesInfoStream::ValueScan::step(char c, bool& taken) {
    taken = true;
    if (text) {
        if (escape) {
            escape = false;
        } else if (c == '\\') {
            escape = true;
        } else if (c == '"') {
            text = false;
            // A string is the whole value only outside any container; inside one the scan goes on
            // to the closing bracket.
            return depth == 0;
        }
        return false;
    }
    if (scalar) {
        if (!endsBareValue(c)) return false;
        taken = false;
        return true;
    }
    switch (c) {
    case '"': text = true; return false;
    case '{':
    case '[': ++depth; return false;
    case '}':
    case ']':
        // A close where a value should start belongs to the container around it.
        if (depth == 0) {
            taken = false;
            return true;
        }
        return --depth == 0;
    default:
        if (depth == 0) scalar = true;
        return false;
    }
}

SeriesInfoStream::SeriesInfoStream(InvalidUtf8 invalid)
    : m_invalid(invalid), m_decoder(EpisodeReader{&m_season}, invalid) {}

void SeriesInfoStream::setInvalidUtf8(InvalidUtf8 invalid) {
    m_invalid = invalid;
    // The decoder has its own copy of the setting, and beginSeason() hands it over again from
    // m_invalid.
    m_decoder.setInvalidUtf8(invalid);
}

void SeriesInfoStream::restart() {
    m_where = Where::start;
    m_phase = Phase::key;
    m_episodesArray = false;
    m_episodesSeen = false;
    m_skipping = false;
    m_afterComma = false;
    m_onlyBlanks = true;
    m_failed = false;
    m_fed = 0;
    m_markAt = 0;
    m_members = 0;
    m_position = 0;
    m_season = 0;
    m_key.clear();
    m_scan = {};
    m_rest.clear();
    m_decoder.restart();
    m_seasons.clear();
    // m_restRoot refers to the document inside the parser, so the two are reset together.
    m_restParser = simdjson::dom::parser();
    m_restRoot = {};
    m_finished = false;
}

void SeriesInfoStream::fail() {
    // The mark makes later calls of feed() and finish() throw as well, until restart() clears it.
    m_failed = true;
    throw simdjson::simdjson_error(simdjson::TAPE_ERROR);
}

void SeriesInfoStream::feed(QByteArrayView chunk) {
    if (m_failed) fail();
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    // The offset of this chunk in the whole answer, needed to tell whether a byte is one of the
    // first three.
    const qint64 at = m_fed;
    m_fed += chunk.size();
    while (p < end) {
        switch (m_where) {
        case Where::start:
            // A UTF-8 mark before the answer, in as many pieces as it comes.
            if (m_markAt < 3 && at + (p - chunk.data()) == m_markAt && *p == "\xEF\xBB\xBF"[m_markAt]) {
                ++m_markAt;
                ++p;
                break;
            }
            // One or two bytes of the mark followed by something else are neither a mark nor JSON.
            if (m_markAt > 0 && m_markAt < 3) fail();
            if (isBlankByte(*p)) {
                ++p;
                break;
            }
            m_onlyBlanks = false;
            // The braces of m_rest are written by hand, here and where the object closes. For any
            // other first byte p stays put, so the lone case appends that byte too.
            if (*p == '{') {
                m_rest.append('{');
                m_where = Where::top;
                m_phase = Phase::key;
                ++p;
            } else {
                // Not an object: kept whole for the reader, which tells what it is.
                m_where = Where::lone;
            }
            break;
        case Where::lone:
        case Where::done:
            // After the answer only blanks may follow; anything else is kept so the reader refuses it.
            m_rest.append(p, end - p);
            p = end;
            break;
        case Where::top: p = feedTop(p, end); break;
        case Where::episodes: p = feedEpisodes(p, end); break;
        }
    }
}

// One byte of an object member's key and its colon. Answers true when the byte closed the object
// where a key could stand (the byte is taken); the caller says where that leads.
bool SeriesInfoStream::memberKeyStep(char c, const char*& p) {
    bool taken = true;
    switch (m_phase) {
    case Phase::key:
        if (isBlankByte(c)) {
            ++p;
        } else if (c == '"') {
            m_key = QByteArray(1, '"');
            m_scan = {};
            // The opening quote is already consumed, so the scan starts inside the string and ends
            // at the closing quote.
            m_scan.text = true;
            m_phase = Phase::inKey;
            m_afterComma = false;
            ++p;
        } else if (c == '}' && !m_afterComma) {
            // Accepts {} but not {"a":1,}, where a comma has promised another key.
            ++p;
            return true;
        } else {
            fail();
        }
        break;
    case Phase::inKey:
        m_key.append(c);
        ++p;
        if (m_scan.step(c, taken)) m_phase = Phase::colon;
        break;
    case Phase::colon:
        if (isBlankByte(c)) {
            ++p;
        } else if (c == ':') {
            m_phase = Phase::value;
            ++p;
        } else {
            fail();
        }
        break;
    default: break;
    }
    return false;
}

const char* SeriesInfoStream::feedTop(const char* p, const char* const end) {
    while (p < end && m_where == Where::top) {
        const char c = *p;
        bool taken = true;
        switch (m_phase) {
        case Phase::key:
        case Phase::inKey:
        case Phase::colon:
            if (memberKeyStep(c, p)) {
                // The object closed where a key could stand.
                m_rest.append('}');
                m_where = Where::done;
            }
            break;
        case Phase::value: {
            if (isBlankByte(c)) {
                ++p;
                break;
            }
            // Like the reader of the whole answer, only the first "episodes" counts.
            const bool episodes = m_key == kEpisodesKey;
            // Nothing of this member is written to m_rest. An object goes on with a key, a list
            // directly with a value.
            if (episodes && !m_episodesSeen && (c == '{' || c == '[')) {
                m_episodesSeen = true;
                m_episodesArray = c == '[';
                m_where = Where::episodes;
                m_phase = m_episodesArray ? Phase::value : Phase::key;
                ++p;
                break;
            }
            // A first "episodes" that is null or another bare value is written to m_rest and still
            // counts as seen, so a later one is scanned to its end and dropped.
            m_skipping = episodes && m_episodesSeen;
            if (episodes) m_episodesSeen = true;
            if (!m_skipping) {
                // The commas of the answer are not copied; one is written before each kept member
                // but the first. So {"a":1,"episodes":{},"b":2} leaves {"a":1,"b":2}.
                if (m_members++ > 0) m_rest.append(',');
                m_rest.append(m_key);
                m_rest.append(':');
            }
            // The byte is not consumed here; the next turn of the loop gives it to the fresh scan.
            m_scan = {};
            m_phase = Phase::inValue;
            break;
        }
        case Phase::inValue: {
            const bool ended = m_scan.step(c, taken);
            // A comma or brace that ended a bare value is not taken and is looked at again in the
            // next phase.
            if (taken) {
                if (!m_skipping) m_rest.append(c);
                ++p;
            }
            if (ended) m_phase = Phase::next;
            break;
        }
        case Phase::next:
            if (isBlankByte(c)) {
                ++p;
            } else if (c == ',') {
                m_phase = Phase::key;
                m_afterComma = true;
                ++p;
            } else if (c == '}') {
                m_rest.append('}');
                m_where = Where::done;
                ++p;
            } else {
                fail();
            }
            break;
        }
    }
    return p;
}

const char* SeriesInfoStream::feedEpisodes(const char* p, const char* const end) {
    const char close = m_episodesArray ? ']' : '}';
    while (p < end && m_where == Where::episodes) {
        const char c = *p;
        bool taken = true;
        switch (m_phase) {
        case Phase::key:
        case Phase::inKey:
        case Phase::colon:
            if (memberKeyStep(c, p)) {
                m_where = Where::top;
                m_phase = Phase::next;
            }
            break;
        case Phase::value:
            if (isBlankByte(c)) {
                ++p;
            } else if (m_episodesArray && c == ']' && !m_afterComma) {
                m_where = Where::top;
                m_phase = Phase::next;
                ++p;
            } else {
                // Runs before the first byte of the season is consumed, so the decoder is ready
                // when the scan hands it over.
                beginSeason();
                m_afterComma = false;
                m_phase = Phase::inValue;
            }
            break;
        case Phase::inValue: {
            // The season's bytes go to the list decoder in one piece per chunk.
            const char* const from = p;
            bool ended = false;
            while (p < end) {
                ended = m_scan.step(*p, taken);
                if (taken) ++p;
                if (ended) break;
            }
            // Nothing is left to feed when the last chunk ended in a bare null and this one begins
            // with the comma after it.
            if (p > from) m_decoder.feed(QByteArrayView(from, p - from));
            if (ended) {
                endSeason();
                m_phase = Phase::next;
            }
            break;
        }
        case Phase::next:
            if (isBlankByte(c)) {
                ++p;
            } else if (c == ',') {
                m_phase = m_episodesArray ? Phase::value : Phase::key;
                m_afterComma = true;
                ++p;
            } else if (c == close) {
                m_where = Where::top;
                m_phase = Phase::next;
                ++p;
            } else {
                fail();
            }
            break;
        }
    }
    return p;
}

void SeriesInfoStream::beginSeason() {
    m_decoder.restart();
    m_decoder.setInvalidUtf8(m_invalid);
    m_scan = {};
    if (m_episodesArray) {
        // Empty lists count as well, which keeps the numbering the same as in Series::fromInfo.
        m_season = ++m_position;
    } else {
        // Drops the quotes, so the key "01" is read as 01 and gives season 1.
        const QByteArray key = m_key.mid(1, m_key.size() - 2);
        m_season = Series::seasonOfKey(std::string_view(key.constData(), size_t(key.size())));
    }
}

void SeriesInfoStream::endSeason() {
    m_decoder.finish();
    QList<Episode> read = m_decoder.takeItems();
    if (!m_episodesArray) {
        // A season named twice keeps its last list, as in the whole answer's reading.
        m_seasons.insert(m_season, std::move(read));
        return;
    }
    // An empty list has no first episode to name its season, so it leaves no entry.
    if (read.isEmpty()) return;
    // Lists whose first episodes share a season are joined in the order they came.
    m_seasons[read.first().season()].append(read);
}

void SeriesInfoStream::finish() {
    if (m_failed) fail();
    // An answer cut off inside its object.
    if (m_where == Where::top || m_where == Where::episodes) fail();
    // An answer that is empty or only blanks is read as an empty object, so takeSeries() gives a
    // series with the id passed to it and the name "Unknown".
    if (m_where == Where::start) m_rest = QByteArrayLiteral("{}");
    // Checked only now because a chunk may end in the middle of a character. The latin1 choice
    // converts the whole buffer, not just the invalid bytes.
    if (!m_rest.isValidUtf8()) {
        if (m_invalid == InvalidUtf8::fail) throw simdjson::simdjson_error(simdjson::UTF8_ERROR);
        m_rest = m_invalid == InvalidUtf8::latin1 ? latin1AsUtf8(m_rest) : QString::fromUtf8(m_rest).toUtf8();
    }
    auto parsed = m_restParser.parse(m_rest.constData(), size_t(m_rest.size()));
    // simdjson refuses the whole text for one number it cannot hold, so it is parsed once more
    // after mending. The parsed document has its own copies of the strings and does not need
    // mended afterwards.
    if (parsed.error() == simdjson::NUMBER_OUT_OF_RANGE || parsed.error() == simdjson::NUMBER_ERROR) {
        const std::string mended = withOversizedNumbersAsNull({m_rest.constData(), size_t(m_rest.size())});
        parsed = m_restParser.parse(mended.data(), mended.size());
    }
    // Throws when the parse failed; m_finished then stays false and takeSeries() gives nothing.
    m_restRoot = parsed.value();
    m_finished = true;
}

std::optional<Series> SeriesInfoStream::takeSeries(const QString& seriesId) {
    if (!m_finished || m_restRoot.type() != simdjson::dom::element_type::OBJECT) return std::nullopt;
    Series::Data d = Series::fromInfo(JsonValue(m_restRoot), seriesId).data();
    // Applies even when no season was collected, as after "episodes": null. The exchange empties
    // m_seasons, so the episodes can be taken once.
    if (m_episodesSeen) d.episodes = std::exchange(m_seasons, {});
    return Series(std::move(d));
}

} // namespace tarvo::json
