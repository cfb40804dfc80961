/*
 * Reduces loosely typed JSON values to C++ values, with a separate function for each degree of
 * strictness. The text-based readers share textOf and then trim, compare or parse its result,
 * while JSON numbers go through truncated and numeric text through parsedDecimal. No state is
 * kept, so calls may come in any order. Input that does not fit gives an empty result, false, zero
 * or the fallback, except in strictNumber, which throws.
 */
#include "data/api/TarvonetReaders.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace tarvo::tarvonet {

namespace {

// The range test must precede the cast, since converting a double that does not fit qint64 is
// undefined behaviour. The bound 9.2e18 sits a little inside the real limit of about 9.22e18, so
// values between the two are refused as well. -2.7 gives -2.
std::optional<qint64> truncated(double number) {
    if (!std::isfinite(number)) return std::nullopt;
    const double cut = std::trunc(number);
    if (cut >= 9.2e18 || cut <= -9.2e18) return std::nullopt;
    return static_cast<qint64>(cut);
}

// The whole text has to be one integer: " 42 " gives 42, while "3.5", "12abc", an empty text and a
// number too big for qint64 give none.
std::optional<qint64> parsedDecimal(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

} // namespace

QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 so that 3.0 reads "3" and large ids get no exponent. The
        // bound stays below 2^53 (about 9.007e15), up to which a double holds every integer
        // exactly. Other numbers get 17 digits, enough to read back the same double.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        // The service never sends these where text is expected; their JSON text keeps them readable.
        const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    default: return {};
    }
}

QJsonObject asMap(const QJsonValue& body) {
    if (body.isObject()) return body.toObject();
    if (!body.isString()) return {};
    const QByteArray text = body.toString().toUtf8();
    if (text.trimmed().isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return doc.object();
}

// Numbers are compared by their text, so 1 and 1.0 are true and 2 is false.
bool asBool(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isUndefined() || value.isNull()) return false;
    const QString text = textOf(value).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

// Numbers and text differ on fractions: the number 3.9 gives 3, the text "3.9" gives none.
std::optional<qint64> asInt(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isDouble()) return truncated(value.toDouble());
    return parsedDecimal(textOf(value));
}

std::optional<QString> str(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    QString text = textOf(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// An empty string counts as present and is returned as it is, so a caller that wants a default for
// it has to test for that itself.
QString textOr(const QJsonValue& value, const QString& fallback) {
    if (value.isUndefined() || value.isNull()) return fallback;
    return textOf(value);
}

std::optional<QString> optionalText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return textOf(value);
}

std::optional<qint64> strictNumber(const QJsonObject& answer, const QString& field) {
    const QJsonValue value = answer.value(field);
    // A JSON null counts as missing: the service writes null for "no value".
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) throw TypeFailure(field);
    std::optional<qint64> n = truncated(value.toDouble());
    // A number outside the range truncated accepts, such as 1e300, fails the same way as a wrong
    // type.
    if (!n) throw TypeFailure(field);
    return n;
}

std::optional<qint64> lenientNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    return truncated(value.toDouble());
}

// A number with a fraction is not cut here: 3.5 goes on to the text branch, does not parse and
// gives 0, where asInt would give 3.
qint64 intOrParsed(const QJsonValue& value) {
    if (value.isDouble() && std::trunc(value.toDouble()) == value.toDouble())
        return truncated(value.toDouble()).value_or(0);
    if (value.isUndefined() || value.isNull()) return 0;
    return parsedDecimal(textOf(value)).value_or(0);
}

// Elements that are not objects are skipped, so positions in the result need not match those in
// the JSON list.
QList<QJsonObject> listOfObjects(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& element : value.toArray())
        if (element.isObject()) out.append(element.toObject());
    return out;
}

} // namespace tarvo::tarvonet
