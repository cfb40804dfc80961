#include "state/app/RowRevisions.h"

#include "state/app/AppCells.h"

namespace tarvo::state {

std::optional<Rows> rowsOfTable(const QString& table) {
    if (table == u"watch_history") return Rows::history;
    if (table == u"favourites") return Rows::favourites;
    if (table == u"media_groups" || table == u"media_group_members") return Rows::groups;
    if (table == u"reminders") return Rows::reminders;
    if (table == u"app_settings") return Rows::settings;
    if (table == u"profiles") return Rows::profiles;
    return std::nullopt;
}

RowRevisionsNotifier::RowRevisionsNotifier(db::AppDatabase* database) {
    // The database tells of a write before the writer's await resumes, so a writer that reads
    // a list right after its write finds that list already due for a rebuild.
    if (database) connect(database, &db::AppDatabase::tablesChanged, this, &RowRevisionsNotifier::noteWritten);
}

void RowRevisionsNotifier::noteWritten(const QSet<QString>& tables) {
    std::array<bool, static_cast<std::size_t>(Rows::count)> written{};
    for (const QString& table : tables)
        if (const std::optional<Rows> rows = rowsOfTable(table)) written.at(static_cast<std::size_t>(*rows)) = true;
    bool any = false;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!written[i]) continue;
        ++m_revisions[i];
        any = true;
    }
    if (any) Q_EMIT stateChanged();
}

const NotifierProvider<RowRevisionsNotifier> rowRevisionsProvider{
    "rowRevisionsProvider",
    [](Ref& ref) { return std::make_unique<RowRevisionsNotifier>(ref.watch(appDatabaseProvider).get()); }};

int watchRows(Ref& ref, Rows rows) {
    return ref.select(rowRevisionsProvider, [rows](const RowRevisionsNotifier& n) { return n.revision(rows); });
}

} // namespace tarvo::state
