/*
 * Keeps a list model in step with the stored guide sources of the active playlist and runs the
 * add, remove and update flows as coroutines. A change of playlist reaches follow(), which swaps
 * the database watch; the watch feeds showSources(), so the flows write to the database and leave
 * the rows alone. Adding and removing both go on to refresh(), which uses the shared ingest and
 * guards the page with m_busy. The flows hold a QPointer to this object and test it before
 * touching members after a wait, because the page may be destroyed meanwhile.
 */
#include "GuideSourcesState.h"

#include "ContentRules.h"
#include "SettingsCells.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/sources/EpgIngest.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"

#include <map>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

std::vector<state::RowRole<GuideSourceRow>> GuideSourceRow::roles() {
    return {{"sourceId", &GuideSourceRow::id},
            {"label", &GuideSourceRow::label},
            {"address", &GuideSourceRow::address},
            {"subtitle", &GuideSourceRow::subtitle},
            {"failed", &GuideSourceRow::failed}};
}

// An error wins over a count, so a source that once loaded 200 programmes and then failed shows
// the error text. An empty error string counts as no failure. A count of 0 is still a count and
// shows as "0 programmes" with its age; just a missing count reads as not loaded.
GuideSourceRow guideSourceRowOf(const db::EpgSource& s, qint64 nowSecs) {
    GuideSourceRow row{s.id, s.label, s.url, {}, s.lastError && !s.lastError->isEmpty()};
    if (row.failed) row.subtitle = *s.lastError;
    else if (!s.lastCount) row.subtitle = i18n::trKey(u"epg_not_loaded"_s);
    else
        row.subtitle = i18n::trKey(u"epg_n_programmes"_s).replace(u"{n}"_s, QString::number(*s.lastCount)) +
                       fetchedAgo(s.lastFetchedAt, nowSecs);
    return row;
}

GuideSourcesState::GuideSourcesState(QObject* parent) : GuideSourcesState(ui::appContainer(), parent) {}

GuideSourcesState::GuideSourcesState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // sourceCount is announced through changed(), so the model's own count signal has to be passed
    // on.
    connect(&m_rows, &state::RowListModelBase::countChanged, this, &GuideSourcesState::changed);
    if (!m_container) return;
    followCells(
        this, *m_container, [this] { follow(); }, state::activePlaylistProvider);
    follow();
}

GuideSourcesState::~GuideSourcesState() = default;

void GuideSourcesState::follow() {
    if (!m_container) return;
    const auto& active = m_container->read(state::activePlaylistProvider);
    const QString id = active.value() && *active.value() ? (*active.value())->id : QString();
    // The playlist cell can report a change that keeps the same id; returning here spares the rows
    // and the running watch. At the start m_playlistId is empty, so having no playlist also ends
    // here.
    if (id == m_playlistId) return;
    m_playlistId = id;
    // The old watch goes before the rows are emptied, so that the former playlist's sources do not
    // fill the list again.
    m_watch.reset();
    m_rows.setRows({});
    if (!id.isEmpty()) {
        m_database = m_container->read(state::appDatabaseProvider);
        QPointer<GuideSourcesState> self(this);
        m_watch = m_database->watchEpgSources(id, [self](const std::vector<db::EpgSource>& sources) {
            if (self) self->showSources(sources);
        });
    }
    Q_EMIT changed();
}

void GuideSourcesState::showSources(const std::vector<db::EpgSource>& sources) {
    // Milliseconds become seconds here. The ages are worked out once for each delivery of the
    // watch, so they stand still until the next one.
    const qint64 now = Clock::instance().nowMs() / 1000;
    std::vector<GuideSourceRow> rows;
    rows.reserve(sources.size());
    for (const auto& s : sources) rows.push_back(guideSourceRowOf(s, now));
    m_rows.setRows(std::move(rows));
}

void GuideSourcesState::add() { runDetached(addTask(), u"settingsGuideAdd"_s); }

void GuideSourcesState::updateNow() {
    if (m_busy) return;
    // The lambda captures nothing and takes the object as a parameter: parameters are copied into
    // the coroutine's frame, while captures would die with the lambda when updateNow() returns.
    auto refreshing = [](QPointer<GuideSourcesState> self) -> QCoro::Task<> {
        if (!self) co_return;
        auto running = self->refresh(true);
        (void)co_await std::move(running);
    };
    runDetached(refreshing(this), u"settingsGuideUpdate"_s);
}

void GuideSourcesState::openSource(const QString& id) { runDetached(openSourceTask(id), u"settingsGuideSource"_s); }

QCoro::Task<> GuideSourcesState::addTask() {
    QPointer<GuideSourcesState> self(this);
    // The playlist id and the database are copied before the questions, so the source is stored
    // under the playlist the user started from, even if another becomes active while a dialog is
    // open.
    const QString playlistId = m_playlistId;
    if (playlistId.isEmpty() || !m_database) co_return;
    const auto database = m_database;
    Question link;
    link.kind = u"text"_s;
    link.title = i18n::trKey(u"epg_guide_url"_s);
    link.hint = u"https://example.com/guide.xml"_s;
    link.okLabel = i18n::trKey(u"ok"_s);
    auto askingLink = m_ask(std::move(link));
    const std::optional<QString> typed = co_await std::move(askingLink);
    if (!self) co_return;
    // A cancelled question and a blank text become the same empty address and end the flow
    // quietly.
    const QString address = typed.value_or(QString()).trimmed();
    if (address.isEmpty()) {
        Q_EMIT flowDone();
        co_return;
    }
    if (!isGuideLink(address)) {
        Q_EMIT message(i18n::trKey(u"epg_bad_link"_s));
        Q_EMIT flowDone();
        co_return;
    }
    Question name;
    name.kind = u"text"_s;
    name.title = i18n::trKey(u"epg_name_guide"_s);
    name.initialText = guideHostOf(address);
    name.hint = u"Example TV"_s;
    name.okLabel = i18n::trKey(u"ok"_s);
    auto askingName = m_ask(std::move(name));
    const std::optional<QString> named = co_await std::move(askingName);
    if (!self) co_return;
    // The name is optional: a blank or cancelled answer falls back to the host of the address, and
    // the source is still stored.
    QString label = named.value_or(QString()).trimmed();
    if (label.isEmpty()) label = guideHostOf(address);
    try {
        // Two addresses never share a row: the id is looked up against what is stored.
        auto reading = database->epgSourcesFor(playlistId);
        // The stored sources are read afresh for the copied playlist id, since m_rows may show
        // another playlist by now.
        const std::vector<db::EpgSource> stored = co_await std::move(reading);
        std::map<QString, QString> byId;
        for (const auto& s : stored) byId[s.id] = s.url;
        const QString id = uniqueGuideSourceId(playlistId, address, byId);
        auto writing = database->upsertEpgSource(db::EpgSourcesCompanion::insert(id, playlistId, address, label));
        co_await std::move(writing);
    } catch (...) {
        log::caught(u"settings addGuideSource");
        if (self) Q_EMIT flowDone();
        co_return;
    }
    // By now the source is stored; a closed page merely skips the download.
    if (!self) co_return;
    // A separate try block, so a failed download neither undoes the stored source nor keeps
    // flowDone from being sent.
    try {
        auto refreshing = refresh(true);
        (void)co_await std::move(refreshing);
    } catch (...) {
        log::caught(u"settings guide refresh");
    }
    if (self) Q_EMIT flowDone();
}

QCoro::Task<std::optional<int>> GuideSourcesState::refresh(bool force) {
    QPointer<GuideSourcesState> self(this);
    const QString playlistId = m_playlistId;
    if (playlistId.isEmpty() || m_busy || !m_container) co_return std::nullopt;
    const auto ingest = m_container->read(state::epgIngestProvider);
    // m_busy covers this page's own update alone; the ingest can also be running for another
    // caller. In that case the page does not turn busy.
    if (ingest->running()) {
        // The running update takes this playlist as its follow-up.
        auto noting = ingest->refresh(playlistId, force);
        (void)co_await std::move(noting);
        if (self) Q_EMIT message(i18n::trKey(u"epg_update_running"_s));
        co_return std::nullopt;
    }
    // Set before the wait, so that a second call during the download returns at the guard above.
    m_busy = true;
    Q_EMIT changed();
    int loaded = 0;
    try {
        auto running = ingest->refresh(playlistId, force);
        loaded = co_await std::move(running);
    } catch (...) {
        // The flag must be cleared before the error passes on, or the page would stay busy and
        // refuse later updates.
        if (self) {
            m_busy = false;
            Q_EMIT changed();
        }
        throw;
    }
    if (!self) co_return loaded;
    Q_EMIT message(loaded < 1 ? i18n::trKey(u"epg_none_loaded"_s)
                              : i18n::trKey(u"epg_loaded_n"_s).replace(u"{n}"_s, QString::number(loaded)));
    m_busy = false;
    Q_EMIT changed();
    co_return loaded;
}

// The id is taken by value because the coroutine still needs it for the delete after the question
// is answered.
QCoro::Task<> GuideSourcesState::openSourceTask(QString id) {
    QPointer<GuideSourcesState> self(this);
    const auto& rows = m_rows.rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const GuideSourceRow& r) { return r.id == id; });
    if (it == rows.end() || !m_database) co_return;
    const auto database = m_database;
    Question q;
    // Label and address are copied out of the row before the wait: the watch may replace the rows
    // while the question is open, which would leave the iterator dangling.
    q.title = it->label;
    q.body = it->address;
    q.choices = {{u"close"_s, i18n::trKey(u"close"_s), u"plain"_s},
                 {u"remove"_s, i18n::trKey(u"remove"_s), u"danger"_s}};
    q.focusValue = u"close"_s;
    auto asking = m_ask(std::move(q));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self) co_return;
    // A dismissed question gives no value, which compares unequal to "remove", so it acts like
    // Close.
    if (answer == u"remove"_s) {
        try {
            auto removing = database->deleteEpgSource(id);
            co_await std::move(removing);
            if (!self) co_return;
            auto refreshing = refresh(false);
            (void)co_await std::move(refreshing);
        } catch (...) {
            log::caught(u"settings removeGuideSource");
        }
    }
    if (self) Q_EMIT flowDone();
}

} // namespace tarvo::features::settings
