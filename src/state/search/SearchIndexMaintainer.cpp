/*
 * Builds and renews the search index of the user's playlists in the background, the active
 * playlist first. A change of the playlists restarts a sweep: a one-time repair, then one playlist
 * after another through buildOne() and maybeBuild(), then a second pass over those that failed. A
 * paused provider leads to a later sweep through resumeIndexAfter(), and single playlists can be
 * asked for with ensureSearchIndexFor(). Both ways share m_building, so a playlist is not built
 * twice at once. The coroutines can outlive the object, so after a wait they test a weak pointer
 * to m_alive before touching members.
 */
#include "state/search/SearchIndexMaintainer.h"

#include "core/utils/Log.h"
#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"

#include <cmath>

namespace tarvo::state {

namespace {

void indexLog(const QString& text) { log::line(u"SEARCHINDEX", text); }

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

qint64 nowMs() { return Clock::instance().nowMs(); }

} // namespace

SearchIndexMaintainer::SearchIndexMaintainer(MaintainerHooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {}

SearchIndexMaintainer::~SearchIndexMaintainer() {
    *m_alive = false;
    // Cancels the resume and follow-up timers; suspended coroutines find out through m_alive,
    // which goes with the object.
    stop();
}

void SearchIndexMaintainer::setPlaylists(const QStringList& ids, const std::optional<QString>& activeId) {
    // Only ids, their order and the active id count, for example "a|b#a" for a and b with a
    // active. Other edits to a playlist do not restart the sweep.
    const QString watched = ids.join(QLatin1Char('|')) + QLatin1Char('#') + activeId.value_or(QString());
    if (watched == m_watched) return;
    m_watched = watched;
    m_order.clear();
    // An active id that is not in the list is left out, and the loop below adds each remaining id
    // once.
    if (activeId && ids.contains(*activeId)) m_order.append(*activeId);
    for (const QString& id : ids)
        if (!m_order.contains(id)) m_order.append(id);
    restart();
}

void SearchIndexMaintainer::stop() {
    // Also makes a pause reported later by a running build set no new resume timer.
    m_resumeSet = false;
    if (m_resumeTimer) Clock::instance().cancel(*m_resumeTimer);
    m_resumeTimer.reset();
    m_resumeDue.reset();
    for (Clock::TimerId id : m_followUps) Clock::instance().cancel(id);
    m_followUps.clear();
}

// Old timers go first, so the follow-up delays count anew from each restart. With no playlists it
// stays stopped.
void SearchIndexMaintainer::restart() {
    stop();
    if (m_order.isEmpty()) return;
    startSweep();
    m_resumeSet = true;
    scheduleFollowUps();
}

void SearchIndexMaintainer::startSweep() {
    // An older sweep compares its own number with this one before each playlist and ends when they
    // differ. A build it has already begun is still finished.
    ++m_generation;
    static_cast<void>(sweepAll(m_order, m_generation));
}

void SearchIndexMaintainer::scheduleFollowUps() {
    auto later = [this](qint64 ms, const std::function<void()>& action) {
        if (!action) return;
        // The action is copied into the timer, and its errors are caught here so that they do not
        // escape into the event loop.
        m_followUps.push_back(Clock::instance().callLater(ms, this, [action] {
            try {
                action();
            } catch (...) {
                log::caught(u"SearchIndexMaintainer.followUp");
            }
        }));
    };
    later(kRepairAfterMs, m_hooks.favouritesRepair);
    later(kSyncAfterMs, m_hooks.syncFollowUp);
}

QString SearchIndexMaintainer::loginOf(const QString& id) const {
    // Without the hook each login reads as empty, so only the back-off time ends a refusal.
    return m_hooks.loginFingerprint ? m_hooks.loginFingerprint(id) : QString();
}

// A missing or failing hook counts as nothing hidden, so the playlist is still indexed.
search::HiddenFolders SearchIndexMaintainer::hiddenOf(const QString& id) const {
    try {
        return m_hooks.hidden ? m_hooks.hidden(id) : search::HiddenFolders{};
    } catch (...) {
        return {};
    }
}

bool SearchIndexMaintainer::passOverRefused(const QString& id) {
    const auto it = m_refused.constFind(id);
    if (it == m_refused.constEnd()) return false;
    // Both conditions must hold: a changed login is tried at once, even in the middle of the
    // back-off.
    if (it->login == loginOf(id) && nowMs() < it->untilMs) return true;
    // A new login, or the back-off ran out: the line is tried again (its back-off is kept in
    // case it is refused again).
    return false;
}

// Repeated refusals of the same login wait kRefusedBackoffMs, then twice, then four times that, up
// to kRefusedBackoffMaxMs. Another login starts again at the first step.
void SearchIndexMaintainer::noteRefused(const QString& id) {
    Refusal& r = m_refused[id];
    const QString login = loginOf(id);
    r.backoffMs = r.login == login && r.backoffMs > 0 ? std::min(r.backoffMs * 2, kRefusedBackoffMaxMs)
                                                      : kRefusedBackoffMs;
    r.login = login;
    r.untilMs = nowMs() + r.backoffMs;
}

// Only a measured amount below the floor answers no. A missing hook, a failing measurement and a
// negative result all count as room, so platforms that cannot measure still get an index.
QCoro::Task<bool> SearchIndexMaintainer::hasRoomToIndex() {
    if (!m_hooks.freeBytes) co_return true;
    qint64 free = -1;
    try {
        auto ask = m_hooks.freeBytes();
        free = co_await std::move(ask);
    } catch (...) {
        co_return true;
    }
    if (free < 0 || free >= search::kRoomFloorBytes) co_return true;
    indexLog(QStringLiteral("standing down — only %1 MB free on internal storage, need %2 MB so an app update can "
                            "still install")
                 .arg(std::llround(double(free) / 1'048'576.0))
                 .arg(search::kRoomFloorMb));
    co_return false;
}

// Takes its own copy of the order, because m_order may be replaced while it waits. The answer of
// buildOne() decides whether a playlist gets a second try.
QCoro::Task<> SearchIndexMaintainer::sweepAll(QStringList order, int generation) {
    std::weak_ptr<bool> alive = m_alive;
    try {
        auto database = m_hooks.database();
        // Must end before the first build, since it clears the indexes of these playlists.
        auto repair = repairIndexesOnce(database, order);
        co_await std::move(repair);
        if (alive.expired()) co_return;
        // Each sweep that gets here sets one such timer. It is not kept in m_followUps, so stop()
        // does not cancel it.
        static_cast<void>(Clock::instance().callLater(kCompactAfterMs, this,
                                                      [this, database] { static_cast<void>(compact(database)); }));
        indexLog(QStringLiteral("sweep starting — %1 playlist(s)").arg(order.size()));
        QStringList retry;
        bool stopped = false;
        // With a, b and c where b fails, the first pass tries all three and the second only b; a
        // second failure is left for a later sweep.
        for (int pass = 0; pass < 2 && !stopped; ++pass) {
            const QStringList ids = pass == 0 ? order : retry;
            if (pass == 1 && !ids.isEmpty())
                indexLog(
                    QStringLiteral("retrying %1 playlist(s) that failed while startup was settling").arg(ids.size()));
            for (const QString& id : ids) {
                if (alive.expired() || generation != m_generation) {
                    stopped = true;
                    break;
                }
                // Asked anew before each playlist, as the builds themselves use storage. Too
                // little room ends both passes.
                auto room = hasRoomToIndex();
                const bool hasRoom = co_await std::move(room);
                if (alive.expired()) co_return;
                if (!hasRoom) {
                    stopped = true;
                    break;
                }
                auto one = buildOne(id);
                const bool ok = co_await std::move(one);
                if (alive.expired()) co_return;
                if (pass == 0 && !ok) retry.append(id);
            }
        }
        indexLog(QStringLiteral("sweep finished"));
        // Sent also when the sweep stopped early for lack of room or a newer generation, but not
        // after an error or once the object is gone.
        Q_EMIT sweepFinished(generation);
    } catch (const std::exception& e) {
        indexLog(QStringLiteral("sweep aborted: %1").arg(errorText(e)));
    } catch (...) {
        indexLog(QStringLiteral("sweep aborted: unknown error"));
    }
}

// False means a second try in this sweep is worthwhile. True covers a ready index but also the
// cases where trying again at once is pointless: a refused login, a playlist without a catalogue,
// a maintainer that is gone.
QCoro::Task<bool> SearchIndexMaintainer::buildOne(QString id) {
    std::weak_ptr<bool> alive = m_alive;
    if (passOverRefused(id)) co_return true;
    std::shared_ptr<db::AppDatabase> database;
    std::shared_ptr<ContentRepository> repo;
    search::HiddenFolders hidden;
    try {
        database = m_hooks.database();
        hidden = hiddenOf(id);
        // Has to come before the readiness test: folders shown again can reopen an index that
        // would otherwise pass as ready.
        auto reopen = search::reopenIfShown(*database, id, hidden);
        co_await std::move(reopen);
        auto readiness = search::searchIndexReady(*database, id);
        const bool ready = co_await std::move(readiness);
        if (ready || alive.expired()) co_return true;
        // Limited in time, so that one catalogue that does not load cannot hold up the rest of the
        // sweep.
        auto waiting = m_hooks.repository(id, kRepoLimitMs);
        repo = co_await std::move(waiting);
        if (alive.expired()) co_return true;
    } catch (const XtreamException& e) {
        // Only a refusal starts a back-off and answers true; other provider errors get the second
        // pass.
        if (e.kind() == XtreamErrorKind::refused) {
            if (!alive.expired()) noteRefused(id);
            indexLog(QStringLiteral("%1 REFUSED by the provider — passed over until its login changes or the back-off "
                                    "ends")
                         .arg(id));
            co_return true;
        }
        indexLog(QStringLiteral("%1 skipped: %2").arg(id, errorText(e)));
        co_return false;
    } catch (const std::exception& e) {
        indexLog(QStringLiteral("%1 skipped: %2").arg(id, errorText(e)));
        co_return false;
    }
    if (alive.expired()) co_return true;
    if (!repo) {
        indexLog(QStringLiteral("%1 — no catalogue repo (m3u?), skipping").arg(id));
        co_return true;
    }
    // The provider let us in, so the refusal is forgotten together with its doubled back-off.
    m_refused.remove(id);
    // Copied out of the members, so the callback below does not need the maintainer to be alive.
    auto onBuilt = m_hooks.onBuilt;
    auto build = maybeBuild(
        database, repo, id, hidden,
        [this, alive](qint64 waitMs) {
            if (!alive.expired()) resumeIndexAfter(waitMs);
        },
        [onBuilt] {
            // An error of the hook must stay here: in maybeBuild() it would make a finished build
            // count as failed.
            try {
                if (onBuilt) onBuilt();
            } catch (...) {
                log::caught(u"SearchIndexMaintainer.onBuilt");
            }
        });
    const bool ok = co_await std::move(build);
    co_return ok;
}

// Tests readiness, waits a moment, tests again and only then builds. The answer is whether the
// index is usable, or true at once when the same playlist is already being built.
QCoro::Task<bool> SearchIndexMaintainer::maybeBuild(std::shared_ptr<db::AppDatabase> database,
                                                    std::shared_ptr<ContentRepository> repo, QString id,
                                                    search::HiddenFolders hidden, std::function<void(qint64)> onPause,
                                                    std::function<void()> onBuilt) {
    if (m_building.contains(id)) co_return true;
    // Entered before the first wait, so a second call arriving meanwhile sees it.
    m_building.insert(id);
    std::weak_ptr<bool> alive = m_alive;
    const qint64 started = Clock::instance().monotonicMs();
    auto seconds = [started] { return (Clock::instance().monotonicMs() - started) / 1000; };
    bool answer = false;
    try {
        auto first = search::searchIndexReady(*database, id);
        if (co_await std::move(first)) {
            indexLog(QStringLiteral("%1 ready — no build needed").arg(id));
            answer = true;
        } else {
            // Gives the index the chance to become ready by other means, which saves a full build.
            auto settle = sleepFor(kSettleMs);
            co_await settle;
            // Leaves without removing the id from m_building, as the set is gone with the object.
            if (alive.expired()) co_return false;
            auto again = search::searchIndexReady(*database, id);
            if (co_await std::move(again)) {
                indexLog(QStringLiteral("%1 ready after settle — no build needed").arg(id));
                answer = true;
            } else if (!alive.expired()) {
                indexLog(
                    QStringLiteral("%1 building — search is on the live-scan fallback until this finishes").arg(id));
                search::BuildEnv env = m_hooks.env;
                // A measurement set in the build environment itself takes precedence over the
                // hook.
                if (!env.freeBytes) env.freeBytes = m_hooks.freeBytes;
                auto build = search::buildSearchIndex(*database, *repo, id, std::move(hidden), std::move(env));
                co_await std::move(build);
                indexLog(QStringLiteral("%1 built in %2s").arg(id).arg(seconds()));
                // Called before the rows are counted, so also after a build that found nothing.
                if (onBuilt) onBuilt();
                // A build that ended without rows answers false, and the sweep tries the playlist
                // once more.
                auto rows = search::searchIndexHasRows(*database, id);
                answer = co_await std::move(rows);
            }
        }
    } catch (const ProviderPausedException& e) {
        indexLog(QStringLiteral("%1 PAUSED after %2s — %3; rows and resume notes kept, NOT stamped, so the next build "
                                "carries on")
                     .arg(id)
                     .arg(seconds())
                     .arg(e.message()));
        // Hands over how long the provider wants to rest; the sweep and the on-demand path both
        // turn it into a resume timer.
        if (onPause) onPause(repo->backgroundResumeIn());
        answer = false;
    } catch (const std::exception& e) {
        indexLog(QStringLiteral("%1 FAILED after %2s: %3").arg(id).arg(seconds()).arg(errorText(e)));
        answer = false;
    }
    // Reached after success, pause and failure alike; while the id stays in the set, the playlist
    // cannot be built again.
    if (!alive.expired()) m_building.remove(id);
    co_return answer;
}

// Sets one timer for a whole new sweep, not for the paused playlist alone; playlists that are
// ready are passed over quickly there.
void SearchIndexMaintainer::resumeIndexAfter(qint64 waitMs) {
    if (!m_resumeSet) return;
    // The provider's wait plus a margin, but at least kResumeAtLeastMs, so a wait of zero does not
    // lead to an immediate new sweep.
    const qint64 delay = std::max(waitMs + kResumeExtraMs, kResumeAtLeastMs);
    const qint64 due = Clock::instance().monotonicMs() + delay;
    // The earliest time wins: with a timer due in 5 minutes, a request for 10 is ignored and one
    // for 2 replaces it.
    if (m_resumeTimer && m_resumeDue && *m_resumeDue <= due) return;
    if (m_resumeTimer) Clock::instance().cancel(*m_resumeTimer);
    m_resumeDue = due;
    m_resumeTimer = Clock::instance().callLater(delay, this, [this] {
        // Cleared before the sweep starts; otherwise a pause in that sweep would find the old,
        // earlier due time and set no timer.
        m_resumeTimer.reset();
        m_resumeDue.reset();
        if (m_resumeSet) startSweep();
    });
    // Whole minutes, rounded down: 90,000 ms is logged as 1m.
    indexLog(QStringLiteral("paused — carrying on in %1m").arg(delay / 60'000));
}

void SearchIndexMaintainer::ensureSearchIndexFor(const QString& playlistId) {
    if (playlistId.isEmpty() || m_building.contains(playlistId) || m_ensuring.contains(playlistId)) return;
    // Marked before the coroutine starts, so repeated calls for one playlist collapse into one
    // run.
    m_ensuring.insert(playlistId);
    static_cast<void>(ensure(playlistId));
}

// Does one on-demand build and notes the time in the cache, so further requests within kFreshSecs
// do nothing. The note is also written when there was no room, no catalogue or a failed build. It
// is left out after a pause, so that the playlist can be asked for again.
QCoro::Task<> SearchIndexMaintainer::ensure(QString id) {
    std::weak_ptr<bool> alive = m_alive;
    auto stamp = std::make_shared<bool>(true);
    std::shared_ptr<db::AppDatabase> database;
    try {
        database = m_hooks.database();
        auto recent = search::readRecord(*database, search::ensuredKey(id), search::kFreshSecs);
        const std::optional<QString> ensured = co_await std::move(recent);
        if (alive.expired()) co_return;
        // Still fresh: nothing is built, and the note is not renewed, so it runs out on time.
        if (ensured && !ensured->isEmpty()) {
            *stamp = false;
        } else {
            auto room = hasRoomToIndex();
            const bool hasRoom = co_await std::move(room);
            if (hasRoom && !alive.expired()) {
                // No time limit here, unlike in the sweep: no other playlist waits behind this
                // one.
                auto waiting = m_hooks.repository(id, std::nullopt);
                auto repo = co_await std::move(waiting);
                if (repo && !alive.expired()) {
                    const search::HiddenFolders hidden = hiddenOf(id);
                    auto build = maybeBuild(database, repo, id, hidden,
                                            [this, alive, stamp](qint64 waitMs) {
                                                *stamp = false;
                                                if (!alive.expired()) resumeIndexAfter(waitMs);
                                            },
                                            {});
                    co_await std::move(build);
                }
            }
        }
    } catch (...) {
        log::caught(u"SearchIndexMaintainer.ensure");
    }
    // Needs only local values, so it is written even when the maintainer went away during the
    // build.
    if (*stamp && database) {
        try {
            auto write = database->putCache(search::ensuredKey(id), QString::number(nowMs()));
            co_await std::move(write);
        } catch (...) {
            log::caught(u"SearchIndexMaintainer.ensure");
        }
    }
    if (alive.expired()) co_return;
    m_ensuring.remove(id);
    // Sent whatever the outcome, after the id is released, so a listener can ask for the same
    // playlist again.
    Q_EMIT ensureFinished(id);
}

void SearchIndexMaintainer::hiddenChanged() { static_cast<void>(reopenShownFolders(m_order)); }

// Goes through the playlists in order and asks for a build only where a folder was in fact
// reopened. An error ends the round for the remaining ones.
QCoro::Task<> SearchIndexMaintainer::reopenShownFolders(QStringList ids) {
    std::weak_ptr<bool> alive = m_alive;
    try {
        auto database = m_hooks.database();
        for (const QString& id : ids) {
            if (alive.expired()) co_return;
            auto reopen = search::reopenIfShown(*database, id, hiddenOf(id));
            const bool reopened = co_await std::move(reopen);
            if (alive.expired()) co_return;
            if (reopened) ensureSearchIndexFor(id);
        }
    } catch (...) {
        log::caught(u"SearchIndexMaintainer.reopenShownFolders");
    }
}

// Runs until it has succeeded once, then the preference skips it. For each playlist the rows, the
// done lists of the three kinds, the full mark and the version are reset together, so no note
// speaks of rows that are gone.
QCoro::Task<> SearchIndexMaintainer::repairIndexesOnce(std::shared_ptr<db::AppDatabase> database, QStringList ids) {
    std::weak_ptr<bool> alive = m_alive;
    Preferences& prefs = m_hooks.preferences ? *m_hooks.preferences : Preferences::instance();
    if (prefs.value(kRepairPref).value_or(QJsonValue(false)).toBool()) co_return;
    try {
        for (const QString& id : ids) {
            auto clear = database->searchIndexClear(id);
            co_await std::move(clear);
            for (int kind : {search::kLiveKind, search::kFilmKind, search::kSeriesKind}) {
                auto done = database->putCache(search::doneKey(id, kind), QStringLiteral("[]"));
                co_await std::move(done);
            }
            auto full = database->putCache(search::fullKey(id), QStringLiteral("0"));
            co_await std::move(full);
            auto ver = database->putCache(search::verKey(id), QString());
            co_await std::move(ver);
        }
        // The preferences belong to the maintainer's owner: gone with it.
        if (alive.expired()) co_return;
        // Set only after the last playlist, so a failure half-way repeats the whole repair at the
        // next sweep. Clearing a playlist twice does no harm.
        prefs.setValue(kRepairPref, true);
        indexLog(QStringLiteral("repaired: cleared %1 index(es) written by the withdrawn sweep").arg(ids.size()));
    } catch (const std::exception& e) {
        // The error is not passed on, so the sweep goes on to build even when the repair failed.
        indexLog(QStringLiteral("repair failed: %1").arg(errorText(e)));
    }
}

// Uses no members, only the database it was given; a failure is logged and has no effect on the
// index.
QCoro::Task<> SearchIndexMaintainer::compact(std::shared_ptr<db::AppDatabase> database) {
    try {
        auto run = database->compactIfBloated();
        const qint64 bytes = co_await std::move(run);
        if (bytes > 0)
            indexLog(QStringLiteral("compacted the database — returned %1 MB to the device")
                         .arg(std::llround(double(bytes) / 1'048'576.0)));
    } catch (...) {
        log::caught(u"SearchIndexMaintainer.compact");
    }
}

} // namespace tarvo::state
