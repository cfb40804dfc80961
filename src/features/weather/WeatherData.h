#pragma once

// World weather's data: the places the maker's service offers and one place's conditions and
// forecast ("/api/weather.php"), read member by member, plus the rules of the page that are not
// layout (the order of the places, the icon of a symbol, the day labels, the home city's key).

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tarvo::features::weather {

inline constexpr const char* kHomePlaceKey = "wx_home_place";

struct WxPlace {
    QString name;
    QString country;
    double lat{0};
    double lon{0};
    // None without a non-empty text "name".
    [[nodiscard]] static std::optional<WxPlace> tryParse(const QJsonValue& value);
    bool operator==(const WxPlace&) const = default;
};

struct WxDay {
    QString date;
    int min{0};
    int max{0};
    QString symbol;
    // None unless an object with a text "date".
    [[nodiscard]] static std::optional<WxDay> tryParse(const QJsonValue& value);
    // "Today", else the weekday ("Mon"…"Sun"), else the date text itself.
    [[nodiscard]] QString label(const QDate& today) const;
    bool operator==(const WxDay&) const = default;
};

struct WxForecast {
    std::optional<QVariantMap> now; // "temp", "wind", "humidity", "symbol"
    QList<WxDay> days;
    bool operator==(const WxForecast&) const = default;
};

// The places of a places answer in answer order (none for an answer without a "places" list).
[[nodiscard]] std::optional<QList<WxPlace>> readPlaces(const QJsonObject& answer);
// A forecast answer; none when "days" is present but not a list.
[[nodiscard]] std::optional<WxForecast> readForecast(const QJsonObject& answer);

[[nodiscard]] QString homeKeyFor(const WxPlace& place);
// Home city first, then the device's country, then the rest, each in answer order.
[[nodiscard]] QList<WxPlace> orderPlaces(const QList<WxPlace>& places, const QString& homeKey,
                                         const std::optional<QString>& deviceCountry);
// The English name of the first preferred locale's region the table knows.
[[nodiscard]] std::optional<QString> deviceCountryName(const QStringList& uiLanguages);
[[nodiscard]] std::optional<QString> deviceCountryName();
// The shortest decimal text that reads back as the number, with at least one decimal place.
[[nodiscard]] QString coordinateText(double value);
// The path and query of one place's forecast.
[[nodiscard]] QString forecastQuery(const WxPlace& place);
// The icon name of a symbol code; day cards pass the symbol through `wxDaySymbol` first.
[[nodiscard]] QString wxIcon(const QString& symbol);
[[nodiscard]] QString wxDaySymbol(QString symbol);
// A number of the answer rounded (halves away from zero); none when it is not a number.
[[nodiscard]] std::optional<int> roundedMember(const QVariantMap& now, const QString& key);

} // namespace tarvo::features::weather
