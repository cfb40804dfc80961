/*
 * Drives the world weather page: it loads the places once, then a forecast for each place
 * selected. The constructor starts loadPlaces, which orders the list and starts the forecast of
 * its first entry; select starts later ones. Both loads are coroutines that can outlive the
 * object, so they check a QPointer after the wait before touching any member. The text getters
 * derive their strings from the selected place and the current conditions, and QML learns of
 * changes through the emitted signals.
 */
#include "features/weather/WorldWeatherState.h"

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "widgets/navigation/PagePush.h"

#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tarvo::features::weather {

namespace {

QCoro::Task<QJsonObject> fetchWeather(QString pathAndQuery, qint64 limitMs) {
    // Held by this coroutine so that the manager lives until the request has been answered.
    auto network = std::make_shared<QNetworkAccessManager>();
    feeds::FeedRequest request{.url = QUrl(feeds::feedBaseUrl() + u"/api/weather.php"_s + pathAndQuery),
                               .timeLimitMs = limitMs};
    QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(*network, std::move(request));
    QJsonObject answer = co_await std::move(fetching);
    co_return answer;
}

} // namespace

std::vector<state::RowRole<WxPlaceRow>> WxPlaceRow::roles() {
    return {{"index", &WxPlaceRow::index},
            {"name", &WxPlaceRow::name},
            {"country", &WxPlaceRow::country},
            {"selected", &WxPlaceRow::selected}};
}

std::vector<state::RowRole<WxDayRow>> WxDayRow::roles() {
    return {{"index", &WxDayRow::index},
            {"label", &WxDayRow::label},
            {"icon", &WxDayRow::icon},
            {"maxText", &WxDayRow::maxText},
            {"minText", &WxDayRow::minText}};
}

WorldWeatherState::WorldWeatherState(QObject* parent) : QObject(parent) {
    runDetached(loadPlaces(), u"weather places"_s);
}

QCoro::Task<> WorldWeatherState::loadPlaces() {
    QPointer<WorldWeatherState> self(this);
    // Read before the request, since both the ordering and isHome compare against it.
    m_homeKey = Preferences::instance().stringValue(QString::fromLatin1(kHomePlaceKey));
    std::optional<QList<WxPlace>> places;
    try {
        QCoro::Task<QJsonObject> fetching = fetchWeather(u"?places"_s, 20'000);
        const QJsonObject answer = co_await std::move(fetching);
        places = readPlaces(answer);
    } catch (...) {
        // A failed request is logged and goes on with no places, so the loading state still ends
        // below.
        log::caught(u"weather places"_s);
    }
    if (!self) co_return;
    m_placesLoading = false;
    if (places && !places->isEmpty()) {
        // Places are sorted here and nowhere else, so indexes held by the rows and by running
        // forecasts stay valid.
        m_places = orderPlaces(*places, m_homeKey, deviceCountryName());
        publishPlaces();
        Q_EMIT placesChanged();
        // Index 0 is the home city if one is set and listed, else a place in the device's country
        // if there is one.
        runDetached(loadForecast(0), u"weather forecast"_s);
        co_return;
    }
    Q_EMIT placesChanged();
}

void WorldWeatherState::publishPlaces() {
    std::vector<WxPlaceRow> rows;
    for (int i = 0; i < m_places.size(); ++i)
        rows.push_back({i, m_places.at(i).name, m_places.at(i).country, i == m_selected});
    m_placeRows.setRows(std::move(rows));
}

void WorldWeatherState::select(int index) {
    // Selecting the current place again does nothing, so it sends no second request.
    if (index == m_selected || index < 0 || index >= m_places.size()) return;
    runDetached(loadForecast(index), u"weather forecast"_s);
}

QCoro::Task<> WorldWeatherState::loadForecast(int index) {
    if (index < 0 || index >= m_places.size()) co_return;
    QPointer<WorldWeatherState> self(this);
    // Everything about the previous place is cleared before the request goes out, so its readings
    // do not appear under the new name meanwhile.
    m_selected = index;
    m_forecastLoading = true;
    m_now.reset();
    m_days.clear();
    m_dayRows.setRows({});
    publishPlaces();
    Q_EMIT forecastChanged();
    // isHome depends on the selected place, so it can change here although the home key has not.
    Q_EMIT homeChanged();
    std::optional<WxForecast> forecast;
    try {
        QCoro::Task<QJsonObject> fetching = fetchWeather(forecastQuery(m_places.at(index)), 25'000);
        const QJsonObject answer = co_await std::move(fetching);
        forecast = readForecast(answer);
    } catch (...) {
        log::caught(u"weather forecast"_s);
    }
    if (!self) co_return;
    // Sent for failed answers and for dropped ones too, so it reports that a request ended and not
    // that data is ready.
    Q_EMIT forecastAnswered(index);
    // An answer for a place the user has moved past is dropped.
    if (m_selected != index) co_return;
    // When the forecast failed, the values stay as cleared above and the page gets an empty
    // forecast that is no longer loading.
    m_forecastLoading = false;
    if (forecast) {
        m_now = forecast->now;
        m_days = forecast->days;
    }
    std::vector<WxDayRow> rows;
    // The clock's UTC time is turned into local time first, since "Today" means the user's
    // calendar day.
    const QDate today = Clock::instance().nowUtc().toLocalTime().date();
    for (int i = 0; i < m_days.size(); ++i) {
        const WxDay& d = m_days.at(i);
        rows.push_back({i, d.label(today), wxIcon(wxDaySymbol(d.symbol)), QString::number(d.max) + u"°"_s,
                        QString::number(d.min) + u"°"_s});
    }
    m_dayRows.setRows(std::move(rows));
    Q_EMIT forecastChanged();
}

QString WorldWeatherState::nowIcon() const { return m_now ? wxIcon(m_now->value(u"symbol"_s).toString()) : QString(); }

QString WorldWeatherState::tempText() const {
    if (!m_now) return {};
    const auto t = roundedMember(*m_now, u"temp"_s);
    // With conditions but no temperature this gives "—°"; with no conditions at all the text is
    // empty.
    return (t ? QString::number(*t) : u"—"_s) + u"°"_s;
}

QString WorldWeatherState::placeLine() const {
    // This also covers an empty list, where no index is valid.
    if (m_selected >= m_places.size()) return {};
    const WxPlace& p = m_places.at(m_selected);
    return p.country.isEmpty() ? p.name : p.name + u", "_s + p.country;
}

QString WorldWeatherState::windText() const {
    if (!m_now) return {};
    const auto w = roundedMember(*m_now, u"wind"_s);
    // A missing reading gives empty text, unlike the dash shown for the temperature.
    return w ? i18n::trKey(u"wx_wind"_s).replace(u"%s"_s, QString::number(*w)) : QString();
}

QString WorldWeatherState::humidityText() const {
    if (!m_now) return {};
    const auto h = roundedMember(*m_now, u"humidity"_s);
    return h ? i18n::trKey(u"wx_humidity"_s).replace(u"%s"_s, QString::number(*h)) : QString();
}

bool WorldWeatherState::isHome() const {
    // Compares keys and not indexes, so two entries with the same name and country would both
    // count as home.
    return m_selected < m_places.size() && !m_homeKey.isEmpty() && homeKeyFor(m_places.at(m_selected)) == m_homeKey;
}

void WorldWeatherState::toggleHome() {
    if (m_selected >= m_places.size()) return;
    const QString key = homeKeyFor(m_places.at(m_selected));
    // Toggling the current home clears it; toggling another place replaces the old home, as there
    // is just one key.
    m_homeKey = key == m_homeKey ? QString() : key;
    Q_EMIT homeChanged();
    // The order stays as it was until the page opens again.
    if (m_homeKey.isEmpty()) Preferences::instance().remove(QString::fromLatin1(kHomePlaceKey));
    else Preferences::instance().setValue(QString::fromLatin1(kHomePlaceKey), m_homeKey);
}

bool WorldWeatherState::daysInOneRow(double width) const {
    const int n = int(m_days.size());
    // Returning here avoids dividing by zero below.
    if (n == 0) return true;
    // Takes the 8-wide gaps between the cards off the width and asks for at least 76 per card.
    // Seven days have six gaps, 48 in all, so they need 7 * 76 + 48 = 580; at 579 the answer is
    // false.
    return (width - 8.0 * (n - 1)) / n >= 76.0;
}

QCoro::Task<> showWorldWeather(QString activity) {
    if (activity.isEmpty()) activity = u"Weather"_s;
    auto* page = new WorldWeatherState();
    auto showing = ui::showRootPage({u"TarvoTV.Weather"_s,
                                     u"WorldWeatherScreen"_s,
                                     u"qrc:/weather/WorldWeatherScreen.qml"_s,
                                     {{u"weather"_s, QVariant::fromValue(page)}, {u"activity"_s, activity}}},
                                    u"WEATHER"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::weather
