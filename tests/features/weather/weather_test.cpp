// World weather: the service's places and forecasts read member by member (a bad day drops only
// itself), the order of the places, the icons and labels, and the page against the loopback
// service: the home city first, an answer for a place passed over dropped, the pill stored.
#include "features/weather/WeatherData.h"
#include "features/weather/WorldWeatherState.h"

#include "core/Preferences.h"
#include "data/feeds/FeedClient.h"
#include "fakes/FakeFeedService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::features::weather;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Text that is no valid JSON gives an empty object, so a slip in a test's JSON shows up as missing
// members.
QJsonObject wxObject(const char* json) { return QJsonDocument::fromJson(json).object(); }

WxPlace wxPlace(const char* name, const char* country) { return {QString::fromUtf8(name), QString::fromUtf8(country)}; }

} // namespace

TEST(WeatherData, ReadsPlacesAndForecastsMemberByMember) {
    const auto places = readPlaces(wxObject(R"({"places":[{"name":"Oslo","country":"Norway","lat":59.91,"lon":10.75},
        {"name":"Lima","lat":"x"},{"name":""},{"country":"Nowhere"},{"name":5},"Paris"]})"));
    ASSERT_TRUE(places.has_value());
    // Oslo and Lima stay. The other four go: an empty name, a missing name, a name that is a
    // number, and an entry that is no object.
    ASSERT_EQ(places->size(), 2);
    EXPECT_EQ(places->at(1).country, QString());
    EXPECT_EQ(places->at(1).lat, 0.0) << "a non-numeric latitude reads as 0";
    // Whole numbers keep one decimal in the query, so 0 is written as 0.0. The fake service in the
    // page test is keyed by this exact text.
    EXPECT_EQ(forecastQuery(places->at(1)), u"?lat=0.0&lon=0.0"_s);
    EXPECT_EQ(forecastQuery(places->at(0)), u"?lat=59.91&lon=10.75"_s);
    // A list member of the wrong type makes the whole answer unreadable, unlike a bad entry inside
    // the list.
    EXPECT_FALSE(readPlaces(wxObject(R"({"places":{}})")).has_value());

    // A day with a missing or wrong field keeps its place with defaults; one without a text date
    // is the only one dropped.
    const auto f = readForecast(wxObject(R"({"now":{"temp":21.5,"humidity":"wet","symbol":3},
        "days":[{"date":"2025-03-07","min":-0.5,"max":8.49,"symbol":"rain"},{"date":"","max":"hot"},
                {"date":20250308},{"min":1},"x"]})"));
    ASSERT_TRUE(f.has_value());
    // An empty date is still text, so the second entry stays. The numeric date, the missing date
    // and the bare string are dropped.
    ASSERT_EQ(f->days.size(), 2);
    // -0.5 becomes -1, just as 21.5 becomes 22 further down, while 8.49 goes down to 8.
    EXPECT_EQ(f->days.at(0).min, -1) << "halves away from zero";
    EXPECT_EQ(f->days.at(0).max, 8);
    EXPECT_EQ(f->days.at(1).max, 0);
    ASSERT_TRUE(f->now.has_value());
    EXPECT_EQ(roundedMember(*f->now, u"temp"_s), 22);
    // A current value that is missing or no number gives nothing, not the 0 a day falls back to,
    // so the page can leave its line out.
    EXPECT_EQ(roundedMember(*f->now, u"humidity"_s), std::nullopt);
    EXPECT_EQ(roundedMember(*f->now, u"wind"_s), std::nullopt);
    EXPECT_EQ(f->now->value(u"symbol"_s).toString(), QString()) << "a symbol that is no text is empty";
    EXPECT_FALSE(readForecast(wxObject(R"({"now":{},"days":{}})")).has_value());
    // The days are required but the current weather is not: without "now" the forecast is still
    // read.
    EXPECT_FALSE(readForecast(wxObject(R"({"days":[]})"))->now.has_value());

    for (const auto& [value, text] : std::vector<std::pair<double, QString>>{
             {40, u"40.0"_s}, {51.5074, u"51.5074"_s}, {-0.1278, u"-0.1278"_s}, {0, u"0.0"_s}})
        EXPECT_EQ(coordinateText(value), text) << value;
}

TEST(WeatherData, OrdersPlacesAndChoosesIconsAndLabels) {
    const QList<WxPlace> answer{wxPlace("Paris", "France"), wxPlace("Oslo", "Norway"), wxPlace("Bergen", "Norway")};
    // The home place comes first, then places in the device's country, then the rest, each group
    // in the order of the answer. Here nb-NO gives Norway, so Bergen passes Paris although Paris
    // was listed before it.
    const auto ordered = orderPlaces(answer, u"Oslo|Norway"_s, deviceCountryName({u"nb-NO"_s}));
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered.at(0).name, u"Oslo"_s);
    EXPECT_EQ(ordered.at(1).name, u"Bergen"_s);
    EXPECT_EQ(ordered.at(2).name, u"Paris"_s);
    EXPECT_EQ(orderPlaces(answer, {}, deviceCountryName({u"pt-BO"_s, u"xx"_s})), answer) << "no home, no known region";
    // A language without a region is passed over for the next one, and an underscore separates the
    // region as well as a hyphen does.
    EXPECT_EQ(deviceCountryName({u"en"_s, u"en_GB"_s}), u"United Kingdom"_s);

    struct IconCase {
        QString symbol;
        bool day;
        QString icon;
    };
    // With day set, the night and twilight forms are first turned into the day form, so
    // clearsky_night gives the sun and not the moon. Thunder wins over the rain named in the same
    // symbol, and an empty symbol has an icon of its own.
    for (const IconCase& k : std::vector<IconCase>{{u"clearsky_night"_s, true, u"wb_sunny"_s},
                                                   {u"fair_polartwilight"_s, true, u"wb_sunny"_s},
                                                   {u"clearsky_night"_s, false, u"dark_mode"_s},
                                                   {u"partlycloudy_day"_s, false, u"cloud"_s},
                                                   {u"lightrainandthunder"_s, false, u"thunderstorm"_s},
                                                   {u"heavysleet"_s, false, u"grain"_s},
                                                   {QString(), false, u"cloud_queue"_s}})
        EXPECT_EQ(wxIcon(k.day ? wxDaySymbol(k.symbol) : k.symbol), k.icon) << k.symbol.toStdString();

    const QDate today(2025, 3, 7); // a Friday
    // Today is named as such and other dates by their weekday, with a time after the date ignored.
    // Text that is no date is shown as it came.
    for (const auto& [date, label] : std::vector<std::pair<QString, QString>>{{u"2025-03-07"_s, u"Today"_s},
                                                                              {u"2025-03-08"_s, u"Sat"_s},
                                                                              {u"2025-03-10T00:00:00"_s, u"Mon"_s},
                                                                              {u"soon"_s, u"soon"_s},
                                                                              {QString(), QString()}})
        EXPECT_EQ(WxDay{date}.label(today), label) << date.toStdString();
}

TEST(WeatherPage, HomeCityFirstAndAnswersForPassedPlacesDropped) {
    FakeFeedService service;
    // The address, the stored home and the answers all have to be set before the page is built,
    // because it starts loading on its own.
    feeds::setFeedBaseUrlOverride(service.baseUrl());
    Preferences::instance().setValue(QString::fromLatin1(kHomePlaceKey), u"Bergen|Norway"_s);
    service.serve("/api/weather.php?places",
                  FeedAnswer::json(R"({"places":[{"name":"Paris","country":"France","lat":48.85,"lon":2.35},
        {"name":"Bergen","country":"Norway","lat":60.39,"lon":5.32},{"name":"Lima","country":"Peru","lat":-12,"lon":-77}]})"));
    service.serve("/api/weather.php?lat=60.39&lon=5.32",
                  FeedAnswer::json(R"({"now":{"temp":4.4,"wind":7.6,"symbol":"rain"},
        "days":[{"date":"2025-03-07","min":1,"max":5,"symbol":"rain"}]})"));
    // Paris answers slowly, after the user has moved on to Lima.
    service.serve("/api/weather.php?lat=48.85&lon=2.35", FeedAnswer{.body = R"({"now":{"temp":30}})", .delayMs = 400});
    // The place list says -12 and -77, but the request is written with one decimal, so the answer
    // has to be served under -12.0 and -77.0.
    service.serve("/api/weather.php?lat=-12.0&lon=-77.0", FeedAnswer::json(R"({"now":{"temp":19}})"));
    {
        WorldWeatherState page;
        ASSERT_TRUE(waitUntil([&] { return !page.placesLoading() && !page.forecastLoading(); }));
        ASSERT_EQ(page.placeCount(), 3);
        EXPECT_EQ(page.orderedPlaces().at(0).name, u"Bergen"_s) << "the home city first";
        EXPECT_TRUE(page.isHome());
        // 4.4 is rounded to 4.
        EXPECT_EQ(page.tempText(), u"4°"_s);
        EXPECT_EQ(page.dayCount(), 1);
        EXPECT_EQ(page.humidityText(), QString()) << "no humidity: no line";

        QList<int> answered;
        // Connected once the home forecast is in, so the list holds only later answers. The signal
        // also comes for a dropped answer, which is the one way to see that Paris' reply has
        // arrived.
        QObject::connect(&page, &WorldWeatherState::forecastAnswered, [&](int index) { answered.append(index); });
        page.select(1); // Paris, slow
        page.select(2); // Lima
        // Loading follows the selected place: it ends with Lima's answer while the one for Paris
        // is still on its way.
        ASSERT_TRUE(waitUntil([&] { return !page.forecastLoading(); }));
        EXPECT_EQ(page.tempText(), u"19°"_s);
        // Paris' late answer arrives and changes nothing.
        ASSERT_TRUE(waitUntil([&] { return answered.contains(1); }));
        EXPECT_EQ(page.selected(), 2);
        // Had the late answer been used, this would read 30°.
        EXPECT_EQ(page.tempText(), u"19°"_s);

        // The pill: Lima becomes home, then not again; the order stays as it was.
        page.toggleHome();
        // The home is stored as name and country joined by a bar, the same form the ordering looks
        // for.
        EXPECT_EQ(Preferences::instance().stringValue(QString::fromLatin1(kHomePlaceKey)), u"Lima|Peru"_s);
        page.toggleHome();
        // Turning the home off removes the key and does not bring Bergen back. It also leaves
        // nothing behind in the shared preferences.
        EXPECT_FALSE(Preferences::instance().contains(QString::fromLatin1(kHomePlaceKey)));
        EXPECT_EQ(page.orderedPlaces().at(0).name, u"Bergen"_s);
    }
    // The page is destroyed with the inner block, before the address is taken away and the service
    // stops.
    feeds::setFeedBaseUrlOverride({});
}
