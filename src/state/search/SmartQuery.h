#pragma once

// A free-text mood wish ("funny films from the 90s", "new series", "top horror 2019") turned
// into a structured query: the genres it names, whether it asks for new or top-rated titles,
// for films or series only, for a decade or a year, for adult content, and the words left over
// as a title to look for. Pure: the text is the only input.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::state {

// The view a mood query comes from.
enum class SmartScope { any, movies, series };

struct SmartQuery {
    // Genre keys in the order of the genre table; never "adult".
    QStringList genres;
    // The left-over words joined by single spaces; empty when none are left.
    QString text;
    // Set together: the first and last year asked for.
    std::optional<int> yearFrom;
    std::optional<int> yearTo;
    bool wantsNew{false};
    bool wantsTop{false};
    bool adult{false};
    bool moviesOnly{false};
    bool seriesOnly{false};

    // Nothing to look for: no genre, text, year, new, top or adult wish (the scope flags do not count).
    [[nodiscard]] bool isEmpty() const;
    // Narrowed to the view's kind; a query that already names a kind keeps it in either view.
    [[nodiscard]] SmartQuery scoped(SmartScope scope) const;

    bool operator==(const SmartQuery&) const = default;
};

[[nodiscard]] SmartQuery interpretSmartQuery(const QString& raw);

} // namespace tarvo::state
