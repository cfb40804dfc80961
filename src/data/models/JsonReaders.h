#pragma once

// Tolerant readers for provider JSON.
//
// Provider panels send the same field as a number, numeric text, a boolean, empty text, under
// one of several keys or not at all. These readers turn any such value into a typed value or
// "absent" (std::nullopt) and never throw. They work directly on simdjson DOM values so that one
// decode of a large list serves every item; they hold no state and are safe on any thread.
//
// A "value" is `JsonValue` (below): built implicitly from a simdjson element, object, array or
// lookup result such as `object["key"]`. A missing key, a lookup on a non-object and JSON null
// all read as absent.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <simdjson.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tarvo::json {

// A decoded JSON value or "absent": a DOM element, an object (as handed out by list readers),
// or nothing. Cheap to copy; it points into the parser's document, which must outlive it.
class JsonValue {
public:
    JsonValue() noexcept = default;
    JsonValue(simdjson::dom::element element) noexcept;
    JsonValue(simdjson::dom::object object) noexcept;
    JsonValue(simdjson::dom::array array) noexcept;
    JsonValue(const simdjson::simdjson_result<simdjson::dom::element>& result) noexcept;
    JsonValue(const simdjson::simdjson_result<simdjson::dom::object>& result) noexcept;

    // True when missing, an error result, or JSON null.
    [[nodiscard]] bool isAbsent() const noexcept;
    [[nodiscard]] bool isObject() const noexcept;
    [[nodiscard]] bool isArray() const noexcept;
    [[nodiscard]] bool isString() const noexcept;
    // The value as an object / array when it is one.
    [[nodiscard]] std::optional<simdjson::dom::object> object() const noexcept;
    [[nodiscard]] std::optional<simdjson::dom::array> array() const noexcept;
    // The element when the value is a scalar (text, number or flag).
    [[nodiscard]] std::optional<simdjson::dom::element> scalar() const noexcept;
    // The member `key` when this is an object, else absent (never an error to carry on).
    [[nodiscard]] JsonValue operator[](std::string_view key) const noexcept;

private:
    enum class Kind : unsigned char { Absent, Scalar, Object, Array };
    Kind m_kind = Kind::Absent;
    simdjson::dom::element m_element;
    simdjson::dom::object m_object;
    simdjson::dom::array m_array;
};

// The JSON text with every number the decoder cannot hold (an integer beyond 64 bits, a real
// beyond a double) written as null, so that one such field costs that field and not the whole
// answer. Text inside strings is left as it is. For a second read after the decoder refused a
// number: the scan copies the text.
[[nodiscard]] std::string withOversizedNumbersAsNull(std::string_view json);

// Integers as is; finite reals truncated toward zero (absent when outside 64-bit range);
// true → 1, false → 0; trimmed text as an integer, else as a real truncated; otherwise absent.
[[nodiscard]] std::optional<qint64> parseInt(JsonValue value) noexcept;

// Any number as a real; trimmed non-empty text parsed as a real; everything else (flags too) absent.
[[nodiscard]] std::optional<double> parseDouble(JsonValue value) noexcept;

// Flags as is; numbers true when non-zero; text (trimmed, any case) true only for "1", "true"
// and "yes"; anything else false.
[[nodiscard]] bool parseBool(JsonValue value) noexcept;

// Text trimmed (empty → absent); any other value by its text form, untrimmed
// (5 → "5", 5.0 → "5.0", true → "true").
[[nodiscard]] std::optional<QString> parseString(JsonValue value);

// The first of `keys` in `map` that reads present by parseString.
[[nodiscard]] std::optional<QString> parseFirstString(JsonValue map, std::initializer_list<std::string_view> keys);

// A list's first present item (by parseString), or any other value read by parseString.
[[nodiscard]] std::optional<QString> parseBackdrop(JsonValue value);

// parseInt kept only when it lies in 1 … 43,200 seconds (12 hours).
[[nodiscard]] std::optional<qint64> parseRuntimeSecs(JsonValue value) noexcept;

// "h:m:s", "m:s" or plain seconds (parts may exceed 59), kept only in 1 … 43,200 seconds.
[[nodiscard]] std::optional<qint64> parseHmsSecs(JsonValue value);
// The same rules on text already at hand.
[[nodiscard]] std::optional<qint64> parseHmsSecs(QStringView text);

// The text form of any present JSON value (how parseString renders a non-text value);
// lists and maps give their compact JSON text.
[[nodiscard]] QString textForm(JsonValue value);

// Dart-like text of a real: integral values keep ".0" (5.0 → "5.0"), others the shortest form.
[[nodiscard]] QString realText(double value);

// Reads a list of maps with `reader(simdjson::dom::object)`:
// a single map gives a one-item list; a list gives the reader's results for its map items in
// order (other items are skipped); anything else gives an empty list.
template <class Reader>
[[nodiscard]] auto parseList(JsonValue value, Reader&& reader)
    -> QList<std::decay_t<std::invoke_result_t<Reader&, simdjson::dom::object>>> {
    using Item = std::decay_t<std::invoke_result_t<Reader&, simdjson::dom::object>>;
    QList<Item> out;
    if (const auto object = value.object()) {
        out.append(reader(*object));
        return out;
    }
    const auto array = value.array();
    if (!array) return out;
    out.reserve(qsizetype(array->size()));
    for (simdjson::dom::element item : *array) {
        if (item.type() == simdjson::dom::element_type::OBJECT)
            out.append(reader(simdjson::dom::object(item.get_object().value_unsafe())));
    }
    return out;
}

// Reads a list answer of any size the way parseList does, one item at a time: the list is walked
// without building a tree of the whole answer, and each map is decoded on its own into a small,
// reused tree before `reader` sees it, so memory holds the answer, one item and the results.
// `utf8` is taken by value and padded in place (no copy when the caller hands it over).
// Throws simdjson::simdjson_error when the text is not JSON.
template <class Reader>
[[nodiscard]] auto parseListStreamed(QByteArray utf8, Reader&& reader)
    -> QList<std::decay_t<std::invoke_result_t<Reader&, simdjson::dom::object>>> {
    using Item = std::decay_t<std::invoke_result_t<Reader&, simdjson::dom::object>>;
    QList<Item> out;
    const auto size = std::size_t(utf8.size());
    // The walker reads up to a padding's width past the end of the text (what lies there does not
    // matter); an answer read with room to spare is used as it is, even when shared.
    if (std::size_t(utf8.capacity()) < size + simdjson::SIMDJSON_PADDING)
        utf8.reserve(utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::ondemand::parser walker;
    simdjson::ondemand::document doc;
    simdjson::padded_string_view view(utf8.constData(), size, std::size_t(utf8.capacity()));
    if (auto error = walker.iterate(view).get(doc)) throw simdjson::simdjson_error(error);
    simdjson::ondemand::json_type type{};
    if (auto error = doc.type().get(type)) throw simdjson::simdjson_error(error);
    simdjson::dom::parser itemParser;
    // Every item's text lies inside the padded answer, so the item parser reads it in place.
    auto decodeItem = [&](std::string_view text) {
        simdjson::dom::element element;
        if (auto error = itemParser.parse(text.data(), text.size(), false).get(element))
            throw simdjson::simdjson_error(error);
        out.append(reader(simdjson::dom::object(element.get_object().value_unsafe())));
    };
    auto fail = [](simdjson::error_code error) { throw simdjson::simdjson_error(error); };
    std::string_view text;
    simdjson::dom::element element;
    if (type != simdjson::ondemand::json_type::array) {
        // A lone map, text, number, flag or null: small, so the whole answer is decoded as one
        // item, which also refuses anything after the value.
        if (auto error = itemParser.parse(utf8.constData(), size, false).get(element)) fail(error);
        if (element.type() == simdjson::dom::element_type::OBJECT)
            out.append(reader(simdjson::dom::object(element.get_object().value_unsafe())));
        return out;
    }
    simdjson::ondemand::array list;
    if (auto error = doc.get_array().get(list)) fail(error);
    // Where the last item ended: only the list's closing bracket and blanks may follow it.
    const char* const begin = utf8.constData();
    const char* tail = begin + std::string_view(begin, size).find('[') + 1;
    for (auto entry : list) {
        simdjson::ondemand::value value;
        if (auto error = entry.get(value)) fail(error);
        simdjson::ondemand::json_type itemType{};
        if (auto error = value.type().get(itemType)) fail(error);
        if (itemType == simdjson::ondemand::json_type::object) {
            simdjson::ondemand::object object;
            if (auto error = value.get_object().get(object)) fail(error);
            if (auto error = object.raw_json().get(text)) fail(error);
            decodeItem(text);
        } else {
            // Items that are not maps are skipped, but they must still be JSON.
            simdjson::error_code error = simdjson::SUCCESS;
            if (itemType == simdjson::ondemand::json_type::array) {
                simdjson::ondemand::array inner;
                error = value.get_array().get(inner);
                if (!error) error = inner.raw_json().get(text);
            } else {
                text = value.raw_json_token();
            }
            if (error) fail(error);
            if (auto invalid = itemParser.parse(text.data(), text.size(), false).error()) fail(invalid);
        }
        tail = text.data() + text.size();
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* const end = begin + size;
    while (tail < end && (blank(*tail) || *tail == ',')) ++tail;
    if (tail == end || *tail != ']') fail(simdjson::TAPE_ERROR);
    ++tail;
    while (tail < end && blank(*tail)) ++tail;
    if (tail != end) fail(simdjson::TRAILING_CONTENT);
    return out;
}

// A text view of a simdjson string without copying (simdjson strings are valid UTF-8).
[[nodiscard]] inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace tarvo::json
