#pragma once

// How cells that read stored rows once (a history list, a favourite mark, the reminders to come)
// follow later writes. Every committed write to a table of the local database bumps that kind of
// rows' revision in this container; a builder that calls `watchRows(ref, kind)` depends on it and
// is rebuilt after the write, whichever screen or service made it. No writer has to know who
// reads the rows. (The hidden sets live in the preferences, not the database: their stores bump
// `hiddenRevisionProvider` the same way.)

#include "data/database/AppDatabase.h"
#include "state/cells/Cell.h"

#include <QSet>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace tarvo::state {

enum class Rows : std::size_t {
    history,    // watch_history
    favourites, // favourites, the watch list included (its rows are favourites of their own kind)
    groups,     // media_groups, media_group_members
    reminders,
    settings, // app_settings
    profiles,
    count
};

// The kind of rows a table holds; none for a table no cell follows this way.
[[nodiscard]] std::optional<Rows> rowsOfTable(const QString& table);

class RowRevisionsNotifier : public Notifier {
    Q_OBJECT
public:
    explicit RowRevisionsNotifier(db::AppDatabase* database);

    [[nodiscard]] int revision(Rows rows) const { return m_revisions.at(static_cast<std::size_t>(rows)); }
    // Adds 1 to each kind of rows the tables hold; one notification for all of them.
    void noteWritten(const QSet<QString>& tables);

private:
    std::array<int, static_cast<std::size_t>(Rows::count)> m_revisions{};
};

// One per database: a rebuilt database cell starts the revisions again.
extern const NotifierProvider<RowRevisionsNotifier> rowRevisionsProvider;

// The build depends on the stored rows of that kind: it is rebuilt after each committed write to
// them (and only then: writes to other tables leave it alone). Gives the current revision.
int watchRows(Ref& ref, Rows rows);

} // namespace tarvo::state
