#pragma once

// The world weather page: the places in a rail (home city first, then the device's country),
// the chosen place's conditions, its home-city pill and its forecast days. It loads everything
// itself; an answer for a place no longer chosen is dropped.

#include "features/weather/WeatherData.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::weather {

// A place tile. Roles: "index", "name", "country", "selected".
struct WxPlaceRow {
    int index{0};
    QString name;
    QString country;
    bool selected{false};
    bool operator==(const WxPlaceRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(index) + u'|' + name + u'|' + country; }
    static std::vector<state::RowRole<WxPlaceRow>> roles();
};

// A day card. Roles: "index", "label", "icon", "maxText", "minText".
struct WxDayRow {
    int index{0};
    QString label;
    QString icon;
    QString maxText;
    QString minText;
    bool operator==(const WxDayRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(index); }
    static std::vector<state::RowRole<WxDayRow>> roles();
};

class WorldWeatherState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the weather page's presenter")
    Q_PROPERTY(QAbstractListModel* places READ places CONSTANT)
    Q_PROPERTY(int placeCount READ placeCount NOTIFY placesChanged)
    Q_PROPERTY(bool placesLoading READ placesLoading NOTIFY placesChanged)
    Q_PROPERTY(int selected READ selected NOTIFY forecastChanged)
    Q_PROPERTY(bool forecastLoading READ forecastLoading NOTIFY forecastChanged)
    Q_PROPERTY(bool hasNow READ hasNow NOTIFY forecastChanged)
    Q_PROPERTY(QString nowIcon READ nowIcon NOTIFY forecastChanged)
    Q_PROPERTY(QString tempText READ tempText NOTIFY forecastChanged)
    Q_PROPERTY(QString placeLine READ placeLine NOTIFY forecastChanged)
    Q_PROPERTY(QString windText READ windText NOTIFY forecastChanged)
    Q_PROPERTY(QString humidityText READ humidityText NOTIFY forecastChanged)
    Q_PROPERTY(bool isHome READ isHome NOTIFY homeChanged)
    Q_PROPERTY(QAbstractListModel* days READ days CONSTANT)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY forecastChanged)
public:
    explicit WorldWeatherState(QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* places() { return &m_placeRows; }
    [[nodiscard]] int placeCount() const { return int(m_places.size()); }
    [[nodiscard]] bool placesLoading() const { return m_placesLoading; }
    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] bool forecastLoading() const { return m_forecastLoading; }
    [[nodiscard]] bool hasNow() const { return m_now.has_value(); }
    [[nodiscard]] QString nowIcon() const;
    [[nodiscard]] QString tempText() const;
    [[nodiscard]] QString placeLine() const;
    [[nodiscard]] QString windText() const;
    [[nodiscard]] QString humidityText() const;
    [[nodiscard]] bool isHome() const;
    [[nodiscard]] QAbstractListModel* days() { return &m_dayRows; }
    [[nodiscard]] int dayCount() const { return int(m_days.size()); }
    [[nodiscard]] const QList<WxPlace>& orderedPlaces() const { return m_places; }
    [[nodiscard]] QString homeKey() const { return m_homeKey; }

    // Chooses a place (focus or activation of its tile, or the narrow drop-down); the same place
    // again does nothing.
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void toggleHome();
    // Whether the days stand in one row at a pane width (else three to a row).
    Q_INVOKABLE bool daysInOneRow(double width) const;

Q_SIGNALS:
    void placesChanged();
    void forecastChanged();
    void homeChanged();
    // A forecast request ended (applied, failed or dropped as no longer chosen).
    void forecastAnswered(int index);

private:
    QCoro::Task<> loadPlaces();
    QCoro::Task<> loadForecast(int index);
    void publishPlaces();

    QList<WxPlace> m_places;
    int m_selected{0};
    bool m_placesLoading{true};
    bool m_forecastLoading{false};
    std::optional<QVariantMap> m_now;
    QList<WxDay> m_days;
    QString m_homeKey;
    state::RowListModel<WxPlaceRow> m_placeRows;
    state::RowListModel<WxDayRow> m_dayRows;
};

// Pushes the page (under `activity` when the caller has one); completes when it has left.
QCoro::Task<> showWorldWeather(QString activity = {});

} // namespace tarvo::features::weather
