/*
 * Gives provider JSON a single notion of "absent" and builds the typed readers on it. The
 * JsonValue constructors sort a simdjson value into absent, scalar, object or array, folding nulls
 * and lookup errors into absent; the readers then take the kind they can use and switch on the
 * element type. textForm supplies text for values that are not strings, and the duration readers
 * share one upper bound. Separately, withOversizedNumbersAsNull rewrites raw text before it is
 * decoded. No state is kept between calls, but a JsonValue may only be read while its parser's
 * document is alive.
 */
#include "data/models/JsonReaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarvo::json {

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

constexpr qint64 kMaxDurationSecs = 43'200;

// Truncates a real toward zero when the result fits a 64-bit integer.
std::optional<qint64> truncateReal(double d) noexcept {
    // NaN has to be turned away here: it compares false against both limits below and would
    // otherwise reach the cast.
    if (!std::isfinite(d)) return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 itself fits and 2^63 does not. Casting a double outside
    // them is undefined, so this test must come before the cast.
    if (t >= kLimit || t < -kLimit) return std::nullopt;
    return static_cast<qint64>(t);
}

// The integer reading goes first so that long ids keep every digit: 9007199254740993 would be
// rounded as a double. "12.9" fails as an integer, reads as a real and gives 12. Digits beyond 64
// bits also fall through to the real, where the range test refuses them.
std::optional<qint64> intFromText(const QString& trimmed) noexcept {
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 asInt = trimmed.toLongLong(&ok, 10);
    if (ok) return asInt;
    const double asReal = trimmed.toDouble(&ok);
    if (ok) return truncateReal(asReal);
    return std::nullopt;
}

} // namespace

JsonValue::JsonValue(element e) noexcept {
    // Null keeps the default kind, Absent. The unchecked value_unsafe calls are valid only because
    // each follows a switch on the matching type.
    switch (e.type()) {
    case element_type::NULL_VALUE: break;
    case element_type::OBJECT:
        m_kind = Kind::Object;
        m_object = e.get_object().value_unsafe();
        break;
    case element_type::ARRAY:
        m_kind = Kind::Array;
        m_array = e.get_array().value_unsafe();
        break;
    default:
        m_kind = Kind::Scalar;
        m_element = e;
        break;
    }
}

JsonValue::JsonValue(simdjson::dom::object object) noexcept : m_kind(Kind::Object), m_object(object) {}

JsonValue::JsonValue(simdjson::dom::array array) noexcept : m_kind(Kind::Array), m_array(array) {}

JsonValue::JsonValue(const simdjson::simdjson_result<element>& result) noexcept {
    // A failed lookup leaves the default, absent value, so the error ends here and readers need no
    // error path of their own.
    if (result.error() == simdjson::SUCCESS) *this = JsonValue(element(result.value_unsafe()));
}

JsonValue::JsonValue(const simdjson::simdjson_result<simdjson::dom::object>& result) noexcept {
    if (result.error() == simdjson::SUCCESS) *this = JsonValue(simdjson::dom::object(result.value_unsafe()));
}

bool JsonValue::isAbsent() const noexcept { return m_kind == Kind::Absent; }
bool JsonValue::isObject() const noexcept { return m_kind == Kind::Object; }
bool JsonValue::isArray() const noexcept { return m_kind == Kind::Array; }

// The kind is tested first because only a scalar fills m_element; in the other kinds it is a
// default element with no document behind it, whose type must not be read.
bool JsonValue::isString() const noexcept { return m_kind == Kind::Scalar && m_element.type() == element_type::STRING; }

std::optional<simdjson::dom::object> JsonValue::object() const noexcept {
    if (m_kind != Kind::Object) return std::nullopt;
    return m_object;
}

std::optional<simdjson::dom::array> JsonValue::array() const noexcept {
    if (m_kind != Kind::Array) return std::nullopt;
    return m_array;
}

std::optional<element> JsonValue::scalar() const noexcept {
    if (m_kind != Kind::Scalar) return std::nullopt;
    return m_element;
}

JsonValue JsonValue::operator[](std::string_view key) const noexcept {
    // Returning absent for a non-object lets lookups be chained: map["a"]["b"] is simply absent
    // when "a" is missing or is a number.
    if (m_kind != Kind::Object) return {};
    return JsonValue(m_object.at_key(key));
}

std::optional<qint64> parseInt(JsonValue value) noexcept {
    const auto scalar = value.scalar();
    if (!scalar) return std::nullopt;
    const element e = *scalar;
    switch (e.type()) {
    case element_type::INT64: return e.get_int64().value_unsafe();
    case element_type::UINT64: {
        const std::uint64_t u = e.get_uint64().value_unsafe();
        // Values above the signed maximum are refused, since the conversion would turn them
        // negative.
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    case element_type::DOUBLE: return truncateReal(e.get_double().value_unsafe());
    case element_type::BOOL: return e.get_bool().value_unsafe() ? 1 : 0;
    case element_type::STRING: return intFromText(toQString(e.get_string().value_unsafe()).trimmed());
    default: return std::nullopt;
    }
}

std::optional<double> parseDouble(JsonValue value) noexcept {
    const auto scalar = value.scalar();
    if (!scalar) return std::nullopt;
    const element e = *scalar;
    switch (e.type()) {
    case element_type::INT64: return double(e.get_int64().value_unsafe());
    case element_type::UINT64: return double(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return e.get_double().value_unsafe();
    case element_type::STRING: {
        const QString text = toQString(e.get_string().value_unsafe()).trimmed();
        if (text.isEmpty()) return std::nullopt;
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) return std::nullopt;
        return d;
    }
    default: return std::nullopt;
    }
}

bool parseBool(JsonValue value) noexcept {
    const auto scalar = value.scalar();
    if (!scalar) return false;
    const element e = *scalar;
    switch (e.type()) {
    case element_type::BOOL: return e.get_bool().value_unsafe();
    case element_type::INT64: return e.get_int64().value_unsafe() != 0;
    case element_type::UINT64: return e.get_uint64().value_unsafe() != 0;
    case element_type::DOUBLE: return e.get_double().value_unsafe() != 0.0;
    case element_type::STRING: {
        const QString text = toQString(e.get_string().value_unsafe()).trimmed().toLower();
        // Unlike parseInt, text is not read as a number here, so "2" is false although the number
        // 2 is true.
        return text == u"1" || text == u"true" || text == u"yes";
    }
    default: return false;
    }
}

QString realText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Below 1e21 an integral value has at most 21 digits, so with a sign it fits the buffer in
    // fixed notation. Larger ones take the shortest form below, which may use an exponent.
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        QString out = QString::fromLatin1(buf, r.ptr - buf);
        if (out == u"-0") out = QStringLiteral("-0");
        return out + QStringLiteral(".0");
    }
    char buf[40];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and it ignores the locale, so the decimal separator is a point.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString textForm(JsonValue value) {
    if (const auto object = value.object()) return QString::fromStdString(simdjson::minify(*object));
    if (const auto array = value.array()) return QString::fromStdString(simdjson::minify(*array));
    const auto scalar = value.scalar();
    if (!scalar) return QStringLiteral("null");
    const element e = *scalar;
    switch (e.type()) {
    // Strings come back untrimmed, even when empty; callers that treat blank text as absent must
    // trim it themselves, as parseString does.
    case element_type::STRING: return toQString(e.get_string().value_unsafe());
    case element_type::INT64: return QString::number(e.get_int64().value_unsafe());
    case element_type::UINT64: return QString::number(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return realText(e.get_double().value_unsafe());
    case element_type::BOOL: return e.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QStringLiteral("null");
    }
}

std::optional<QString> parseString(JsonValue value) {
    if (value.isAbsent()) return std::nullopt;
    if (value.isString()) {
        QString text = toQString(value.scalar()->get_string().value_unsafe()).trimmed();
        // Treating blank text as absent is what lets value_or defaults and the fallback keys of
        // parseFirstString take effect.
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    return textForm(value);
}

std::optional<QString> parseFirstString(JsonValue map, std::initializer_list<std::string_view> keys) {
    if (!map.isObject()) return std::nullopt;
    for (std::string_view key : keys) {
        // A key that is present but null or blank does not end the search; the next key is tried.
        if (auto text = parseString(map[key])) return text;
    }
    return std::nullopt;
}

std::optional<QString> parseBackdrop(JsonValue value) {
    const auto array = value.array();
    if (!array) return parseString(value);
    // Null and blank items are passed over: [null, "", "a.jpg"] gives "a.jpg". An empty list gives
    // absent.
    for (element item : *array) {
        if (auto text = parseString(item)) return text;
    }
    return std::nullopt;
}

std::optional<qint64> parseRuntimeSecs(JsonValue value) noexcept {
    const auto secs = parseInt(value);
    if (!secs || *secs < 1 || *secs > kMaxDurationSecs) return std::nullopt;
    return secs;
}

// Each part multiplies the running total by 60, so "1:02:03" goes 1, 62, 3723 and "90:00" gives
// 5400. An empty part, as in "1::3", is not a number and makes the whole text absent.
std::optional<qint64> parseHmsSecs(QStringView raw) {
    const QStringView text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qint64 total = 0;
    if (text.contains(u':')) {
        int parts = 0;
        for (QStringView part : text.tokenize(u':')) {
            if (++parts > 3) return std::nullopt;
            bool ok = false;
            const qint64 n = part.trimmed().toLongLong(&ok, 10);
            if (!ok || n < 0) return std::nullopt;
            // Parts are never negative, so the total only grows: stop before it can overflow.
            if (n > kMaxDurationSecs || total > kMaxDurationSecs) return std::nullopt;
            total = total * 60 + n;
        }
    } else {
        bool ok = false;
        total = text.toLongLong(&ok, 10);
        if (!ok) return std::nullopt;
    }
    // The limit is needed again because the last step can pass it: "20:00:00" goes 20, 1200, 72000
    // and is refused. It also catches zero and negative plain seconds.
    if (total < 1 || total > kMaxDurationSecs) return std::nullopt;
    return total;
}

std::optional<qint64> parseHmsSecs(JsonValue value) {
    if (value.isAbsent()) return std::nullopt;
    // Going through the text form means the number 90 reads as 90 seconds, but 90.0 becomes
    // "90.0", which is no integer, and is absent. The temporary text lives until the call returns,
    // so the view stays valid.
    return parseHmsSecs(QStringView(textForm(value)));
}

namespace {

// A number token the decoder cannot hold: an integer beyond 64 bits, or a real beyond a double.
bool oversizedNumber(const char* first, const char* last) {
    const bool real = std::find_if(first, last, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) != last;
    if (real) {
        double d = 0;
        return std::from_chars(first, last, d).ec == std::errc::result_out_of_range;
    }
    // Negative integers are held signed and others unsigned, so each is tested against its own
    // 64-bit range: 18446744073709551615 is kept, and one more is oversized. A malformed token
    // gives a different error code and is not reported as oversized.
    if (*first == '-') {
        std::int64_t i = 0;
        return std::from_chars(first, last, i).ec == std::errc::result_out_of_range;
    }
    std::uint64_t u = 0;
    return std::from_chars(first, last, u).ec == std::errc::result_out_of_range;
}

// Deliberately loose: it only finds where a token ends. Whether the token is a proper number is
// left to the decoder.
bool numberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

} // namespace

// Copies the text while tracking whether it is inside a string, and tests each number outside
// strings. {"id":18446744073709551616} becomes {"id":null}. Malformed JSON is not detected here.
std::string withOversizedNumbersAsNull(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    const char* p = json.data();
    const char* const end = p + json.size();
    bool inString = false;
    while (p < end) {
        const char c = *p;
        if (inString) {
            out += c;
            if (c == '\\' && p + 1 < end) out += *++p;
            else if (c == '"') inString = false;
            ++p;
            continue;
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            const char* last = p + 1;
            while (last < end && numberChar(*last)) ++last;
            if (oversizedNumber(p, last)) out += "null";
            else out.append(p, size_t(last - p));
            // Tokens are consumed whole; resuming in the middle of a long one would test its
            // remaining digits as a separate number.
            p = last;
            continue;
        }
        if (c == '"') inString = true;
        out += c;
        ++p;
    }
    return out;
}

} // namespace tarvo::json
