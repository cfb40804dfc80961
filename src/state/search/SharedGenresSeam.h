#pragma once

// The genre texts our web service keeps by TMDB id, for titles whose own genre text names no
// genre. The recommendations read them through this seam; none until the account service's
// holder is installed here.

#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tarvo::state {

class GenreTexts {
public:
    virtual ~GenreTexts() = default;
    // Makes sure the texts of these ids were asked for; completes when the asking is done and
    // never fails.
    [[nodiscard]] virtual QCoro::Task<> ensure(QList<qint64> tmdbIds) = 0;
    // The text known for an id; never asks.
    [[nodiscard]] virtual std::optional<QString> genreOf(qint64 tmdbId) const = 0;
};

extern const FutureProvider<std::shared_ptr<GenreTexts>> sharedGenresProvider;

} // namespace tarvo::state
