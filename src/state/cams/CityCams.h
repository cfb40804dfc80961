#pragma once

// The city cameras of the maker's service ("/api/cams.php"): the groups (cities and themes) and
// each group's cameras, stills or YouTube live streams. The Free Hub's live cameras and the city
// cameras page read the same cells; neither ever fails (a failure is the empty list or set).

#include "state/cells/Cell.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::state {

struct CityCamCity {
    QString id;
    QString name;
    QString country;
    // None without a non-empty text "id"; a name that is no text is the id.
    [[nodiscard]] static std::optional<CityCamCity> tryParse(const QJsonValue& value);
    bool operator==(const CityCamCity&) const = default;
};

struct CityCam {
    QString id; // the YouTube video id of a live stream; the picture's address when absent
    QString name{QStringLiteral("Camera")};
    QString image;
    QString view;
    QString kind{QStringLiteral("image")};
    [[nodiscard]] bool isLiveStream() const { return kind == u"youtube"; }
    // None without a non-empty text "image".
    [[nodiscard]] static std::optional<CityCam> tryParse(const QJsonValue& value);
    bool operator==(const CityCam&) const = default;
};

struct CityCamSet {
    QList<CityCam> cams;
    QString credit;
    bool motion{false};
    qint64 atMs{0}; // when it arrived
    [[nodiscard]] bool isEmpty() const { return cams.isEmpty(); }
    bool operator==(const CityCamSet&) const = default;
};

[[nodiscard]] QList<CityCamCity> readCamCities(const QJsonObject& answer);
[[nodiscard]] CityCamSet readCamSet(const QJsonObject& answer);
// A still's address with the refresh counter, so each refresh loads a new picture.
[[nodiscard]] QString bustedStill(const QString& image, int counter);
// The built-in artwork of a group, none for other ids.
[[nodiscard]] QString camGroupArtwork(const QString& groupId);

inline constexpr qint64 kCamsTtlS = 1'800;

extern const FutureProvider<QList<CityCamCity>> camCitiesProvider;
extern const Family<QString, FutureProvider<CityCamSet>> camsForCityProvider;

// A group's cameras for a page that starts showing them: an empty set is asked for again, and a
// full one once it is older than the cameras' lifetime; otherwise the kept set is reused.
FutureProvider<CityCamSet>::Cell& freshCamSetCell(Container& container, const QString& groupId);

} // namespace tarvo::state
