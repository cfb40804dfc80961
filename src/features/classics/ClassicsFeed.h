#pragma once

// Free classic films and documentaries from the maker's "/api/classics.php": shelves of films
// with a credit line, loaded once per run while the service's "archive" switch is on.

#include "data/playback/Playable.h"
#include "state/cells/Cell.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::features::classics {

struct ClassicFilm {
    QString id; // the feed's id, else the address
    QString title;
    QString year; // as the feed writes it; a number is not a year of ours
    QString url;
    QString thumb;
    // None without a non-empty "url" and "title".
    [[nodiscard]] static std::optional<ClassicFilm> tryParse(const QJsonValue& value);
    bool operator==(const ClassicFilm&) const = default;
};

struct ClassicGroup {
    QString id;
    QString name;
    QList<ClassicFilm> films; // at least one
    // None without a non-empty "id" or without a film that can play.
    [[nodiscard]] static std::optional<ClassicGroup> tryParse(const QJsonValue& value);
    bool operator==(const ClassicGroup&) const = default;
};

struct ClassicsSet {
    QList<ClassicGroup> groups;
    QString credit;
    [[nodiscard]] bool isEmpty() const { return groups.isEmpty(); }
    [[nodiscard]] static ClassicsSet fromJson(const QJsonObject& answer);
    bool operator==(const ClassicsSet&) const = default;
};

// The play request of a film: an on-demand title without ids, so no watch history is written.
[[nodiscard]] playback::Playable classicPlayable(const ClassicFilm& film);
// Grid columns for the width the grid has: (width + 12) ÷ 272, from 1 to 8.
[[nodiscard]] int classicsColumns(double width);

// The service's answer, or the empty set on any failure (nothing is reported).
extern const state::FutureProvider<ClassicsSet> classicsProvider;

} // namespace tarvo::features::classics
