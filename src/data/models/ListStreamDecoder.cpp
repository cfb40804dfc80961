/*
 * Splits a JSON list arriving in chunks into its top-level items by scanning for quotes, escapes
 * and brackets, and leaves the full check of each item to simdjson. feed runs a state machine
 * whose position is kept in members, so a chunk may end at any byte. The current item gathers in
 * m_text; once its end is found, decodeItem parses it and hands a map to onMap. An answer that
 * does not open with '[' is gathered whole and decoded by finish, which must follow the last
 * chunk.
 */
#include "data/models/ListStreamDecoder.h"

#include "data/models/JsonReaders.h"

#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarvo::json {

namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a bare number, flag or null ends: at a blank or at any structural character.
constexpr bool endsScalar(char c) {
    return isBlank(c) || c == ',' || c == ']' || c == '}' || c == '[' || c == '{' || c == '"';
}

// The first '"' or '\\' in [p, end), or end; eight bytes at a time, since items are mostly text.
const char* findQuoteOrEscape(const char* p, const char* const end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // The lowest flagged byte of a word is always one that is zero.
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    while (end - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        const std::uint64_t hits = zeroBytes(word ^ (kOnes * '"')) | zeroBytes(word ^ (kOnes * '\\'));
        if (hits != 0) {
            // A flag is the top bit of its byte: a quote at p[2] sets bit 23, and 23 >> 3 gives 2.
            // On little-endian machines the lowest byte is the first in memory; elsewhere the loop
            // below searches the same eight bytes.
            if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(hits) >> 3);
            break;
        }
        p += 8;
    }
    while (p < end && *p != '"' && *p != '\\') ++p;
    return p;
}

void latin1ToUtf8(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size() * 2 + simdjson::SIMDJSON_PADDING);
    for (const char c : in) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            // 0xE9 becomes 0xC3 0xA9: its top two bits go into the lead byte, its low six into the
            // second.
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
}

} // namespace

void ListStreamCore::fail(simdjson::error_code error) {
    m_state = State::failed;
    m_error = error;
    m_text = {};
    m_mended = {};
    throw simdjson::simdjson_error(error);
}

// Keeps m_invalid and the parser, so the chosen reading of bad bytes holds for the retry, while a
// switch to Latin-1 is undone.
void ListStreamCore::restart() {
    m_state = State::start;
    m_item = Item::nested;
    m_inText = m_escape = false;
    m_onlyBlanks = true;
    m_asLatin1 = false;
    m_bomChecked = false;
    m_depth = 0;
    m_fed = 0;
    m_error = simdjson::SUCCESS;
    m_text.clear();
    m_mended.clear();
}

// Does not consume first: the inItem state reads it again, and that is what raises the depth to 1
// or sets m_inText.
void ListStreamCore::beginItem(char first) {
    m_state = State::inItem;
    m_inText = m_escape = false;
    m_depth = 0;
    m_item = (first == '{' || first == '[') ? Item::nested : first == '"' ? Item::text : Item::scalar;
}

// Decodes the item (or lone value) in m_text; a map goes to onMap.
void ListStreamCore::decodeItem() {
    std::string* text = &m_text;
    if (m_asLatin1) {
        latin1ToUtf8(m_text, m_mended);
        text = &m_mended;
    }
    // The parser reads up to a padding's width past the text; what lies there does not matter.
    text->reserve(text->size() + simdjson::SIMDJSON_PADDING);
    simdjson::dom::element element;
    // The false forbids the parser to make its own padded copy, so every buffer parsed here needs
    // that room reserved beforehand.
    auto error = m_parser.parse(text->data(), text->size(), false).get(element);
    if (error == simdjson::UTF8_ERROR && m_invalid != InvalidUtf8::fail && !m_asLatin1) {
        if (m_invalid == InvalidUtf8::latin1) {
            m_asLatin1 = true;
            latin1ToUtf8(m_text, m_mended);
        } else {
            m_mended = QString::fromUtf8(m_text.data(), qsizetype(m_text.size())).toUtf8().toStdString();
            m_mended.reserve(m_mended.size() + simdjson::SIMDJSON_PADDING);
        }
        text = &m_mended;
        error = m_parser.parse(text->data(), text->size(), false).get(element);
    }
    // This follows the UTF-8 step because a number error may show only in the second parse, once
    // the bytes are mended.
    if (error == simdjson::NUMBER_OUT_OF_RANGE || error == simdjson::NUMBER_ERROR) {
        // One number too big for the decoder costs its field, not the item (nor the list).
        m_mended = json::withOversizedNumbersAsNull(*text);
        m_mended.reserve(m_mended.size() + simdjson::SIMDJSON_PADDING);
        text = &m_mended;
        error = m_parser.parse(text->data(), text->size(), false).get(element);
    }
    if (error) fail(error);
    // The element points into m_parser and holds until the next parse, so onMap must copy what it
    // wants to keep. Lists and scalars have been checked by the parse and end here.
    if (element.type() == simdjson::dom::element_type::OBJECT)
        onMap(simdjson::dom::object(element.get_object().value_unsafe()));
    m_text.clear();
}

void ListStreamCore::feed(QByteArrayView chunk) {
    if (m_state == State::failed) throw simdjson::simdjson_error(m_error);
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    m_fed += chunk.size();
    // QChar::isSpace accepts more than isBlank: a form feed leaves this flag set, yet the state
    // machine takes it as content.
    if (m_onlyBlanks) {
        for (const char* q = p; q < end && m_onlyBlanks; ++q)
            m_onlyBlanks = QChar::isSpace(static_cast<unsigned char>(*q));
    }
    while (p < end) {
        switch (m_state) {
        case State::start:
            // A UTF-8 byte-order mark in front of the answer is skipped, as the readers do.
            if (!m_bomChecked) {
                // m_text doubles as the count of mark bytes matched, so a mark may be split: after
                // EF BB in one chunk, BF is compared with kMark[2] in the next.
                static constexpr char kMark[] = "\xEF\xBB\xBF";
                while (p < end && m_text.size() < 3 && *p == kMark[m_text.size()]) m_text.push_back(*p++);
                if (m_text.size() == 3) {
                    m_text.clear();
                    m_bomChecked = true;
                    break;
                }
                if (p == end) return;
                m_bomChecked = true;
                // Part of a mark and then something else: no JSON, as the lone value's decode says.
                if (!m_text.empty()) {
                    m_state = State::lone;
                    break;
                }
            }
            if (isBlank(*p)) {
                ++p;
            } else if (*p == '[') {
                ++p;
                m_state = State::afterOpen;
            } else {
                m_state = State::lone;
            }
            break;
        case State::lone:
            m_text.append(p, std::size_t(end - p));
            p = end;
            break;
        // Closing is allowed right after '[' but not after a comma: [] passes and [1,] fails.
        case State::afterOpen:
        case State::afterComma:
            if (isBlank(*p)) {
                ++p;
            } else if (*p == ']' && m_state == State::afterOpen) {
                ++p;
                m_state = State::closed;
            } else if (*p == ',' || *p == ']' || *p == '}') {
                fail(simdjson::TAPE_ERROR);
            } else {
                // Every byte that endsScalar stops at has been handled above or starts a nested or
                // text item, so a scalar holds at least one byte and the loop advances.
                beginItem(*p);
            }
            break;
        case State::afterItem:
            if (isBlank(*p)) {
                ++p;
            } else if (*p == ',') {
                ++p;
                m_state = State::afterComma;
            } else if (*p == ']') {
                ++p;
                m_state = State::closed;
            } else {
                fail(simdjson::TAPE_ERROR);
            }
            break;
        case State::closed:
            if (!isBlank(*p)) fail(simdjson::TRAILING_CONTENT);
            ++p;
            break;
        case State::inItem: {
            const char* const from = p;
            bool done = false;
            if (m_item == Item::scalar) {
                while (p < end && !endsScalar(*p)) ++p;
                // A chunk that ends in 12 may go on with 3, so only a following delimiter
                // completes a scalar. That delimiter is left for afterItem.
                done = p < end;
            } else {
                while (p < end) {
                    if (m_inText) {
                        if (m_escape) {
                            m_escape = false;
                            ++p;
                            continue;
                        }
                        p = findQuoteOrEscape(p, end);
                        if (p == end) break;
                        if (*p == '\\') {
                            m_escape = true;
                        } else {
                            m_inText = false;
                            if (m_item == Item::text) {
                                ++p;
                                done = true;
                                break;
                            }
                        }
                        ++p;
                        continue;
                    }
                    const char c = *p++;
                    if (c == '"') {
                        m_inText = true;
                    } else if (c == '{' || c == '[') {
                        ++m_depth;
                    } else if (c == '}' || c == ']') {
                        // Braces and brackets share one count: {"a":[1]} goes 1, 2, 1, 0. A wrong
                        // pair such as {] also reaches 0 and is then rejected by the parser.
                        if (--m_depth <= 0) {
                            done = true;
                            break;
                        }
                    }
                }
            }
            m_text.append(from, std::size_t(p - from));
            if (done) {
                decodeItem();
                m_state = State::afterItem;
            }
            break;
        }
        case State::failed: throw simdjson::simdjson_error(m_error);
        }
    }
}

void ListStreamCore::finish() {
    switch (m_state) {
    case State::failed: throw simdjson::simdjson_error(m_error);
    case State::closed: return;
    case State::lone:
        decodeItem();
        // Marks the value as decoded, so another finish returns at once and does not pass the map
        // to onMap again.
        m_state = State::closed;
        return;
    case State::start:
        // Only blanks, or a mark that never finished.
        if (!m_text.empty()) {
            m_state = State::lone;
            decodeItem();
            m_state = State::closed;
            return;
        }
        // Reached for no bytes, blanks alone or a mark alone. fail never returns, so control does
        // not run into the next case.
        fail(simdjson::EMPTY);
    case State::inItem:
        // A bare number as the very last thing is complete only now; the list is still open.
    case State::afterOpen:
    case State::afterComma:
    case State::afterItem: fail(simdjson::TAPE_ERROR);
    }
}

} // namespace tarvo::json
