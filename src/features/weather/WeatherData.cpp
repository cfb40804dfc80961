/*
 * Reads the weather service's JSON into places and forecasts and holds the page's display rules as
 * functions without shared mutable state. The two read functions check the answer's outer shape
 * and leave each list entry to a tryParse, so one bad entry is skipped without losing the rest.
 * The other functions sort places, derive the home key and the device's country, build the
 * forecast query, and map symbols and numbers to what the page shows.
 */
#include "features/weather/WeatherData.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::weather {

namespace {

// A missing member and one of another type both read as empty text, so callers need to check for
// emptiness alone.
QString wxText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// Rounds to the nearest whole number with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// Anything that is not a number gives 0.
int wxRounded(const QJsonValue& v) { return v.isDouble() ? int(std::lround(v.toDouble())) : 0; }

} // namespace

std::optional<WxPlace> WxPlace::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    WxPlace place;
    place.name = wxText(o, u"name"_s);
    // The name is the one required member; a missing country becomes empty text and a missing
    // coordinate becomes 0.
    if (place.name.isEmpty()) return std::nullopt;
    place.country = wxText(o, u"country"_s);
    place.lat = o.value(u"lat"_s).isDouble() ? o.value(u"lat"_s).toDouble() : 0.0;
    place.lon = o.value(u"lon"_s).isDouble() ? o.value(u"lon"_s).toDouble() : 0.0;
    return place;
}

std::optional<WxDay> WxDay::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    // An empty date text is still accepted here; label then returns it as it is.
    if (!o.value(u"date"_s).isString()) return std::nullopt;
    WxDay day;
    day.date = o.value(u"date"_s).toString();
    day.min = wxRounded(o.value(u"min"_s));
    day.max = wxRounded(o.value(u"max"_s));
    day.symbol = wxText(o, u"symbol"_s);
    return day;
}

QString WxDay::label(const QDate& today) const {
    QDateTime when = QDateTime::fromString(date, Qt::ISODate);
    // A text that does not parse as a date with time gets a second try as a plain date at
    // midnight. If that fails too, the raw text becomes the label.
    if (!when.isValid()) when = QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0));
    if (!when.isValid()) return date;
    // This is the date as written in the text: a time with a UTC offset is not converted to the
    // local zone before it is compared with today.
    const QDate day = when.date();
    if (day == today) return u"Today"_s;
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // dayOfWeek counts from 1 for Monday to 7 for Sunday, so Sunday reads names[6]. An invalid
    // date would give 0, which the check above has ruled out.
    return QString::fromLatin1(names[day.dayOfWeek() - 1]);
}

std::optional<QList<WxPlace>> readPlaces(const QJsonObject& answer) {
    const QJsonValue places = answer.value(u"places"_s);
    // No list at all gives none, while an empty list, or one with no usable entry, gives an empty
    // result.
    if (!places.isArray()) return std::nullopt;
    QList<WxPlace> out;
    for (const QJsonValue& v : places.toArray())
        if (auto place = WxPlace::tryParse(v)) out.append(std::move(*place));
    return out;
}

std::optional<WxForecast> readForecast(const QJsonObject& answer) {
    const QJsonValue days = answer.value(u"days"_s);
    // A missing "days" passes and yields no days, because toArray on an undefined value is empty.
    // An explicit null is neither undefined nor an array, so it rejects the whole answer.
    if (!days.isUndefined() && !days.isArray()) return std::nullopt;
    WxForecast forecast;
    for (const QJsonValue& v : days.toArray())
        if (auto day = WxDay::tryParse(v)) forecast.days.append(std::move(*day));
    const QJsonValue now = answer.value(u"now"_s);
    if (now.isObject()) {
        const QJsonObject o = now.toObject();
        QVariantMap map;
        // A number that is missing or of another type leaves its key out, which roundedMember
        // later reports as none.
        for (const QString& key : {u"temp"_s, u"wind"_s, u"humidity"_s})
            if (o.value(key).isDouble()) map.insert(key, o.value(key).toDouble());
        // The symbol is stored even when empty, so a "now" object without any readings still
        // counts as present conditions.
        map.insert(u"symbol"_s, wxText(o, u"symbol"_s));
        forecast.now = map;
    }
    return forecast;
}

// This text is stored as the home preference, so changing its form would orphan saved choices.
// Oslo in Norway gives "Oslo|Norway"; without a country it is "Oslo|".
QString homeKeyFor(const WxPlace& place) { return place.name + u'|' + place.country; }

QList<WxPlace> orderPlaces(const QList<WxPlace>& places, const QString& homeKey,
                           const std::optional<QString>& deviceCountry) {
    auto rank = [&](const WxPlace& p) {
        // An empty home key means no home is set, and then no place gets rank 0.
        if (!homeKey.isEmpty() && homeKeyFor(p) == homeKey) return 0;
        if (deviceCountry && *deviceCountry == p.country) return 1;
        return 2;
    };
    QList<WxPlace> ordered = places;
    // The sort must be stable to keep the answer order within a rank. With home "Oslo|Norway" and
    // device country France, the list Rome, Paris, Oslo, Lyon becomes Oslo, Paris, Lyon, Rome.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const WxPlace& a, const WxPlace& b) { return rank(a) < rank(b); });
    return ordered;
}

std::optional<QString> deviceCountryName(const QStringList& uiLanguages) {
    static const QHash<QString, QString> names{{u"AR"_s, u"Argentina"_s},
                                               {u"AU"_s, u"Australia"_s},
                                               {u"BR"_s, u"Brazil"_s},
                                               {u"CA"_s, u"Canada"_s},
                                               {u"CN"_s, u"China"_s},
                                               {u"EG"_s, u"Egypt"_s},
                                               {u"FJ"_s, u"Fiji"_s},
                                               {u"FR"_s, u"France"_s},
                                               {u"DE"_s, u"Germany"_s},
                                               {u"GR"_s, u"Greece"_s},
                                               {u"HK"_s, u"Hong Kong"_s},
                                               {u"IS"_s, u"Iceland"_s},
                                               {u"IN"_s, u"India"_s},
                                               {u"IE"_s, u"Ireland"_s},
                                               {u"IT"_s, u"Italy"_s},
                                               {u"JP"_s, u"Japan"_s},
                                               {u"KE"_s, u"Kenya"_s},
                                               {u"MX"_s, u"Mexico"_s},
                                               {u"NL"_s, u"Netherlands"_s},
                                               {u"NZ"_s, u"New Zealand"_s},
                                               {u"NO"_s, u"Norway"_s},
                                               {u"PT"_s, u"Portugal"_s},
                                               {u"RU"_s, u"Russia"_s},
                                               {u"SG"_s, u"Singapore"_s},
                                               {u"ZA"_s, u"South Africa"_s},
                                               {u"KR"_s, u"South Korea"_s},
                                               {u"ES"_s, u"Spain"_s},
                                               {u"SE"_s, u"Sweden"_s},
                                               {u"TH"_s, u"Thailand"_s},
                                               {u"TR"_s, u"Turkey"_s},
                                               {u"AE"_s, u"United Arab Emirates"_s},
                                               {u"GB"_s, u"United Kingdom"_s},
                                               {u"US"_s, u"United States"_s}};
    for (const QString& tag : uiLanguages) {
        // "nb-NO", "en_GB", "zh-Hant-HK": the region is the last part of two letters.
        const QStringList parts = QString(tag).replace(u'_', u'-').split(u'-');
        // Stops before part 0, which is the language, so a bare "fr" is not taken for France.
        // "zh-Hant-HK" finds HK at index 2.
        for (int i = int(parts.size()) - 1; i >= 1; --i) {
            if (parts[i].size() != 2) continue;
            if (auto it = names.constFind(parts[i].toUpper()); it != names.constEnd()) return *it;
            // A two-letter region the table lacks ends this tag and the search moves on: "de-AT"
            // followed by "de-DE" gives Germany.
            break;
        }
    }
    return std::nullopt;
}

std::optional<QString> deviceCountryName() { return deviceCountryName(QLocale::system().uiLanguages()); }

QString coordinateText(double value) {
    // The shortest digits that read back as the same number, never in exponent form.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number prints without a point, so 59 becomes "59.0", while 10.75 stays as it is.
    if (!text.contains(u'.')) text += u".0"_s;
    return text;
}

QString forecastQuery(const WxPlace& place) {
    return u"?lat="_s + coordinateText(place.lat) + u"&lon="_s + coordinateText(place.lon);
}

QString wxIcon(const QString& symbol) {
    const QString s = symbol.toLower();
    // The first match wins, so the order matters. A symbol with both "rain" and "thunder" shows
    // the thunderstorm, and "partlycloudy_night" shows the cloud because "cloudy" is tested before
    // "night". An empty or unknown symbol falls through to the last line.
    if (s.contains(u"thunder"_s)) return u"thunderstorm"_s;
    if (s.contains(u"sleet"_s)) return u"grain"_s;
    if (s.contains(u"snow"_s)) return u"ac_unit"_s;
    if (s.contains(u"rain"_s)) return u"water_drop"_s;
    if (s.contains(u"fog"_s)) return u"foggy"_s;
    if (s.contains(u"cloudy"_s)) return u"cloud"_s;
    if (s.contains(u"night"_s)) return u"dark_mode"_s;
    if (s.contains(u"fair"_s) || s.contains(u"clear"_s)) return u"wb_sunny"_s;
    return u"cloud_queue"_s;
}

QString wxDaySymbol(QString symbol) {
    // Without this a day card with "clearsky_night" would get the moon icon; as "clearsky_day" it
    // gets the sun.
    symbol.replace(u"_night"_s, u"_day"_s);
    symbol.replace(u"_polartwilight"_s, u"_day"_s);
    return symbol;
}

std::optional<int> roundedMember(const QVariantMap& now, const QString& key) {
    const QVariant v = now.value(key);
    // The check is for exactly a double, the type readForecast stores. A missing key gives an
    // invalid variant and so none; a variant holding an int would be refused as well.
    if (v.typeId() != QMetaType::Double) return std::nullopt;
    return int(std::lround(v.toDouble()));
}

} // namespace tarvo::features::weather
