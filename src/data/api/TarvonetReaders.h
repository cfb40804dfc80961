#pragma once

// The readers every answer of the maker's service is taken apart with. The service is loose about
// types (a flag may come as true, 1 or "yes"; a count as 3 or "3"), and each field of each answer
// says which reader it uses, so a strict field stays strict and a loose one stays loose. A JSON
// null reads as a missing field everywhere: the service writes null for "no value".

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tarvo::tarvonet {

// A strict number field held something else: the whole call fails.
class TypeFailure : public std::runtime_error {
public:
    explicit TypeFailure(const QString& field)
        : std::runtime_error(("service answer: \"" + field + "\" is not a number").toStdString()) {}
};

// An object: itself; a non-empty text holding a JSON object: that object; anything else (a list,
// a number, nothing, text that is not JSON or not an object): an empty object. Never fails.
[[nodiscard]] QJsonObject asMap(const QJsonValue& body);

// true, or a text (of any value) that trimmed and lower-cased is "true", "1" or "yes".
[[nodiscard]] bool asBool(const QJsonValue& value);
// An integer (a real truncated toward zero), or a text parsed as a decimal integer; none otherwise.
[[nodiscard]] std::optional<qint64> asInt(const QJsonValue& value);
// The value's text, trimmed; none when missing or blank.
[[nodiscard]] std::optional<QString> str(const QJsonValue& value);
// Only the JSON value true.
[[nodiscard]] inline bool exactlyTrue(const QJsonValue& value) { return value.isBool() && value.toBool(); }
// The value's text as it is (a number as its decimal text); `fallback` when missing.
[[nodiscard]] QString textOr(const QJsonValue& value, const QString& fallback = {});
// The value's text as it is; none when missing.
[[nodiscard]] std::optional<QString> optionalText(const QJsonValue& value);
// Missing: none; a number: truncated; anything else throws TypeFailure naming `field`.
[[nodiscard]] std::optional<qint64> strictNumber(const QJsonObject& answer, const QString& field);
// A number: truncated; anything else, missing included: none. Never fails.
[[nodiscard]] std::optional<qint64> lenientNumber(const QJsonValue& value);
// An integer, or its text parsed as a decimal integer; 0 otherwise.
[[nodiscard]] qint64 intOrParsed(const QJsonValue& value);
// The object elements of a list, in order; anything that is not a list gives none.
[[nodiscard]] QList<QJsonObject> listOfObjects(const QJsonValue& value);

// The text form of any JSON value the readers above compare (a number without a fraction reads
// without one; null and missing read as empty).
[[nodiscard]] QString textOf(const QJsonValue& value);

} // namespace tarvo::tarvonet
