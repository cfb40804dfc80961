#pragma once

// A list answer decoded while it arrives.
//
// `feed` takes the answer in pieces of any size: it finds each complete top-level item of the
// list, decodes it on its own with one reused simdjson parser and keeps only the unfinished
// item's bytes, so the caller can drop every piece once it is fed. Memory holds one item, the
// unfinished tail and the results, never the whole answer. Results and errors are those of
// `json::parseListStreamed`: a lone map gives one item, a lone scalar none, items that are not
// maps are checked and skipped, and anything that is not JSON throws simdjson::simdjson_error.

#include <QByteArrayView>
#include <QList>

#include <simdjson.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace tarvo::json {

// The reading of bytes that are not UTF-8 inside an item.
enum class InvalidUtf8 : unsigned char {
    fail,    // a decoding error
    latin1,  // from then on the answer is read as Latin-1 (a panel that names no charset)
    replace, // the bad sequences become U+FFFD (a panel that says UTF-8 and is not)
};

// The item-finding core; each complete item reaches `onMap` (maps only) after its decode.
class ListStreamCore {
public:
    explicit ListStreamCore(InvalidUtf8 invalid = InvalidUtf8::fail) : m_invalid(invalid) {}
    virtual ~ListStreamCore() = default;
    ListStreamCore(const ListStreamCore&) = delete;
    ListStreamCore& operator=(const ListStreamCore&) = delete;

    // Throws simdjson::simdjson_error on the first byte that cannot belong to a JSON list answer
    // (and again on every later call).
    void feed(QByteArrayView chunk);
    // The answer is complete: checks that the list was closed and decodes a lone value.
    void finish();
    // Back to an answer not yet begun (a retried request); results are the front's to clear.
    void restart();
    // How bytes that are not UTF-8 are read; set before the first byte is fed.
    void setInvalidUtf8(InvalidUtf8 invalid) { m_invalid = invalid; }

    // Bytes fed since the start.
    [[nodiscard]] qint64 fedBytes() const { return m_fed; }
    // Whether every byte fed so far is white space (an empty answer).
    [[nodiscard]] bool onlyBlanks() const { return m_onlyBlanks; }
    // Whether bytes that are not UTF-8 made the answer read as Latin-1.
    [[nodiscard]] bool readAsLatin1() const { return m_asLatin1; }

protected:
    virtual void onMap(simdjson::dom::object item) = 0;

private:
    enum class State : unsigned char { start, lone, afterOpen, afterComma, inItem, afterItem, closed, failed };
    enum class Item : unsigned char { nested, text, scalar };

    [[noreturn]] void fail(simdjson::error_code error);
    void decodeItem();
    void beginItem(char first);

    InvalidUtf8 m_invalid;
    State m_state{State::start};
    Item m_item{Item::nested};
    bool m_inText{false};
    bool m_escape{false};
    bool m_onlyBlanks{true};
    bool m_asLatin1{false};
    bool m_bomChecked{false};
    int m_depth{0};
    qint64 m_fed{0};
    simdjson::error_code m_error{simdjson::SUCCESS};
    // The unfinished item (or the whole lone value), with room for the parser's padding.
    std::string m_text;
    std::string m_mended;
    simdjson::dom::parser m_parser;
};

// The core with a reader: `reader(simdjson::dom::object)` makes each result.
template <class Reader>
class ListStreamDecoder final : public ListStreamCore {
public:
    using Value = std::decay_t<std::invoke_result_t<Reader&, simdjson::dom::object>>;

    explicit ListStreamDecoder(Reader reader, InvalidUtf8 invalid = InvalidUtf8::fail)
        : ListStreamCore(invalid), m_reader(std::move(reader)) {}

    void restart() {
        ListStreamCore::restart();
        m_items = {};
    }

    // The results so far, handed over.
    [[nodiscard]] QList<Value> takeItems() { return std::exchange(m_items, {}); }

private:
    void onMap(simdjson::dom::object item) override { m_items.append(m_reader(item)); }

    Reader m_reader;
    QList<Value> m_items;
};

} // namespace tarvo::json
