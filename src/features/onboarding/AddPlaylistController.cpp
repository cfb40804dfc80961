/*
 * Moves an Xtream login or M3U address from the form fields into the repository, and fills those
 * fields from a stored row when editing. submit() checks the form and starts runSubmit(), which
 * probes a changed M3U address for channels, then lets saveInto() run the save on its own and
 * waits for a Completion that the save or a time limit settles. Each request takes a number from
 * m_requestSeq and cancel() raises it, so a coroutine resuming with an old number leaves the form
 * alone. m_stop is the handle cancel() uses to stop the request in flight.
 */
#include "features/onboarding/AddPlaylistController.h"

#include "core/CrashLog.h"
#include "core/utils/Clock.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/sources/Completion.h"
#include "features/onboarding/LoginKeptNotice.h"
#include "features/onboarding/OnboardingText.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui {

using onboarding::describeFailure;
using onboarding::trKey;

namespace {

// A copy of the form taken before the first suspension, so typing during a request cannot change
// what is stored. It holds no pointer to the controller and can outlive it.
struct SaveInput {
    bool m3u{false};
    // Set only for an edit; its presence makes save() update instead of add.
    std::optional<QString> id;
    QString name;
    QString serverUrl;
    QString username;
    QString password;
    QString m3uUrl;
    std::optional<QString> epgUrl;
    // Stops the save from outside: runSubmit() puts it in m_stop for cancel() and also gives it to
    // the time limit.
    SaveStop stop;
};

// The time limit passed after the provider had accepted the login, while it was being stored.
class StoringTimedOut : public std::exception {
public:
    const char* what() const noexcept override { return "storing the playlist timed out"; }
};

// Picks one of four repository calls from m3u and id: an M3U input without an id goes to addM3u,
// an Xtream input with one to updateXtream. The arguments are taken by value because they must
// live in the coroutine frame across the await.
QCoro::Task<db::Playlist> save(std::shared_ptr<PlaylistRepository> repo, SaveInput in) {
    if (in.m3u) {
        if (!in.id) {
            auto add = repo->addM3u(in.name, in.m3uUrl, in.epgUrl, in.stop);
            co_return co_await add;
        }
        auto update = repo->updateM3u(*in.id, in.name, in.m3uUrl, in.epgUrl, in.stop);
        co_return co_await update;
    }
    if (!in.id) {
        auto add = repo->addXtream(in.name, in.serverUrl, in.username, in.password, in.stop);
        co_return co_await add;
    }
    auto update = repo->updateXtream(*in.id, in.name, in.serverUrl, in.username, in.password, in.stop);
    co_return co_await update;
}

// Runs the save to its end whatever happens to the waiting screen, and hands the result over.
// A login that only this run holds (no keyring) is announced from here: the screen is often gone
// by then, replaced as soon as the new playlist is listed.
QCoro::Task<> saveInto(std::shared_ptr<PlaylistRepository> repo, SaveInput in, Completion<db::Playlist> result,
                       QPointer<state::Container> container) {
    try {
        auto task = save(std::move(repo), std::move(in));
        db::Playlist row = co_await task;
        // The container is checked after the await because it may have been destroyed while the
        // save ran.
        if (container && PlaylistRepository::loginKeptForThisRunOnly(row.id)) {
            // The serial goes up with each notice, so two in a row for the same name still differ:
            // after serial 4 comes 5.
            const LoginKeptNotice last = container->read(loginKeptNoticeProvider);
            container->set(loginKeptNoticeProvider, LoginKeptNotice{row.name, last.serial + 1});
        }
        result.resolve(std::move(row));
    } catch (...) {
        // Nobody awaits this coroutine, so an exception reaches the screen only by being put into
        // the result.
        result.reject(std::current_exception());
    }
}

} // namespace

AddPlaylistController::AddPlaylistController(QObject* parent)
    : QObject(parent), m_container(appContainer()), m_name(std::make_unique<TextController>()),
      m_server(std::make_unique<TextController>()), m_username(std::make_unique<TextController>()),
      m_password(std::make_unique<TextController>()), m_m3u(std::make_unique<TextController>()),
      m_epg(std::make_unique<TextController>()) {}

AddPlaylistController::~AddPlaylistController() = default;

// Before componentComplete() the id is only stored, so the prefill starts once the QML properties
// have been set. An empty id starts none.
void AddPlaylistController::setPlaylistId(const QString& id) {
    if (m_playlistId == id) return;
    m_playlistId = id;
    Q_EMIT playlistIdChanged();
    Q_EMIT submitLabelChanged();
    if (m_completed && !id.isEmpty()) runPrefill(id);
}

void AddPlaylistController::setPin(const QString& pin) {
    if (m_pin == pin) return;
    m_pin = pin;
    Q_EMIT pinChanged();
}

void AddPlaylistController::componentComplete() {
    m_completed = true;
    if (!m_playlistId.isEmpty()) runPrefill(m_playlistId);
}

std::shared_ptr<PlaylistRepository> AddPlaylistController::repository() const {
    if (!m_container) return nullptr;
    return m_container->read(state::playlistRepositoryProvider);
}

// The id is taken by value: a reference to m_playlistId would follow a later change, and the
// comparison after the awaits could no longer notice it.
QCoro::Task<> AddPlaylistController::runPrefill(QString id) {
    QPointer<AddPlaylistController> self(this);
    const auto repo = repository();
    if (!repo) co_return;
    std::optional<db::Playlist> row;
    std::optional<XtreamCreds> creds;
    try {
        auto byId = repo->byId(id);
        // The row is stored before the credentials are read. If only the second read fails, the
        // name, type and server are still filled in, while the username and password are set to
        // empty.
        row = co_await byId;
        auto read = repo->getCreds(id);
        creds = co_await read;
    } catch (...) {
        // An unreadable row or secret leaves the fields for the user to fill in.
    }
    // Drops the result when the controller is gone, another playlist was chosen meanwhile, or no
    // row was found.
    if (!self || m_playlistId != id || !row) co_return;
    m_name->setText(row->name);
    // Has to come before the branch below, which reads the m_type set here.
    pickType(row->type == u"m3u" ? M3u : Xtream);
    if (m_type == M3u) {
        // Remembered so that runSubmit() can tell whether the address was edited. Without stored
        // credentials it becomes an empty string, and whatever address is typed then counts as
        // changed.
        m_storedM3u = creds && creds->m3uUrl ? *creds->m3uUrl : QString();
        m_m3u->setText(*m_storedM3u);
        m_epg->setText(row->epgUrl.value_or(QString()));
    } else {
        m_server->setText(row->serverUrl.value_or(QString()));
        m_username->setText(creds ? creds->username : QString());
        m_password->setText(creds ? creds->password : QString());
    }
    Q_EMIT prefilled();
}

QString AddPlaylistController::errorKindName() const { return m_errorKind ? kindName(*m_errorKind) : QString(); }

// False without an error kind. A refused line shares its message with a disabled one but does not
// get this offer.
bool AddPlaylistController::offersFreeFeatures() const {
    return m_errorKind == XtreamErrorKind::expired || m_errorKind == XtreamErrorKind::disabled;
}

QString AddPlaylistController::submitLabel() const {
    if (editing()) return trKey(u"save_changes"_s);
    return m_type == M3u ? trKey(u"add_playlist"_s) : trKey(u"connect"_s);
}

QString AddPlaylistController::activityLabel() const {
    return trKey(editing() ? u"editing_a_playlist"_s : u"adding_a_playlist"_s);
}

// An unknown kind leaves the switch and shows the exception's own message.
QString AddPlaylistController::friendlyMessage(const XtreamException& e) {
    switch (e.kind()) {
    case XtreamErrorKind::network: return trKey(u"err_cannot_reach_server"_s);
    case XtreamErrorKind::providerDown: return trKey(u"err_provider_down"_s);
    case XtreamErrorKind::auth: return trKey(u"err_login_failed"_s);
    case XtreamErrorKind::expired: return trKey(u"err_line_expired"_s);
    case XtreamErrorKind::disabled:
    case XtreamErrorKind::refused: return trKey(u"err_line_disabled"_s);
    case XtreamErrorKind::parse: return trKey(u"err_server_unexpected"_s);
    case XtreamErrorKind::unknown: break;
    }
    return e.message();
}

QString AddPlaylistController::emptyPlaylistText() {
    const QString key = u"err_m3u_empty"_s;
    const QString text = trKey(key);
    // A lookup that gives back the key itself is taken as a missing text, and the English sentence
    // is used instead.
    if (text != key) return text;
    return u"That link downloaded, but there are no channels in it. Check it is the playlist URL your provider "
           u"gave you."_s;
}

// A value other than M3u counts as Xtream, so 7 selects Xtream. The error is cleared even when the
// type stays the same.
void AddPlaylistController::pickType(int type) {
    const int t = type == M3u ? M3u : Xtream;
    if (m_type != t) {
        m_type = t;
        Q_EMIT sourceTypeChanged();
        Q_EMIT submitLabelChanged();
    }
    setError({}, std::nullopt);
}

QString AddPlaylistController::requiredError(const QString& text) const {
    return text.trimmed().isEmpty() ? trKey(u"required"_s) : QString();
}

// Uses the same trimmed test as requiredError(), so a password made only of spaces counts as
// missing, although runSubmit() stores passwords untrimmed.
bool AddPlaylistController::formComplete() const {
    auto filled = [](const std::unique_ptr<TextController>& c) { return !c->text().trimmed().isEmpty(); };
    if (!filled(m_name)) return false;
    if (m_type == M3u) return filled(m_m3u);
    return filled(m_server) && filled(m_username) && filled(m_password);
}

bool AddPlaylistController::submit() {
    if (m_busy) return false;
    setError({}, std::nullopt);
    if (!formComplete()) return false;
    runSubmit();
    return true;
}

void AddPlaylistController::cancel() {
    // Raised before the stop, so the waiting coroutine already finds its number outdated when it
    // resumes: a save numbered 2 sees 3 and shows neither result nor error.
    ++m_requestSeq;
    // The check or save in flight is stopped too, so nothing is stored behind the user's back.
    if (m_stop) m_stop->stop();
    m_stop.reset();
    endBusy();
}

void AddPlaylistController::exploreFree() {
    if (m_container) m_container->set(state::demoModeProvider, true);
    Q_EMIT demoRequested();
    Q_EMIT done();
}

void AddPlaylistController::setBusy(bool on) {
    if (m_busy == on) return;
    m_busy = on;
    Q_EMIT busyChanged();
}

// busyEnded goes out even if the form was not busy, unlike busyChanged, which needs a real change.
void AddPlaylistController::endBusy() {
    setBusy(false);
    Q_EMIT busyEnded();
}

// Text and kind are compared together because one signal serves both: the same text with another
// kind can still change offersFreeFeatures.
void AddPlaylistController::setError(const QString& text, std::optional<XtreamErrorKind> kind) {
    if (m_error == text && m_errorKind == kind) return;
    m_error = text;
    m_errorKind = kind;
    Q_EMIT errorChanged();
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null. Only failures
// outside the named types are reported through captureSilent(). The error is set before busy ends,
// so a busyEnded handler already sees it.
void AddPlaylistController::showFailure(const std::exception_ptr& failure, const QString& tag) {
    try {
        std::rethrow_exception(failure);
    } catch (const M3uNotFoundException& e) {
        setError(trKey(u"err_m3u_not_found"_s), e.kind());
    } catch (const StoringTimedOut&) {
        setError(trKey(u"err_save_timed_out"_s), std::nullopt);
    } catch (const XtreamException& e) {
        setError(friendlyMessage(e), e.kind());
    } catch (...) {
        captureSilent(describeFailure(failure), QString(), tag);
        setError(trKey(u"err_add_playlist_failed"_s), std::nullopt);
    }
    endBusy();
}

QCoro::Task<> AddPlaylistController::runSubmit() {
    QPointer<AddPlaylistController> self(this);
    const auto repo = repository();
    if (!repo) {
        setError(trKey(u"err_add_playlist_failed"_s), std::nullopt);
        co_return;
    }

    SaveInput in;
    in.m3u = m_type == M3u;
    if (editing()) in.id = m_playlistId;
    in.name = m_name->text().trimmed();
    in.serverUrl = m_server->text().trimmed();
    in.username = m_username->text().trimmed();
    // Passwords may really begin or end with a space.
    in.password = m_password->text();
    in.m3uUrl = m_m3u->text().trimmed();
    const QString epg = m_epg->text().trimmed();
    if (!epg.isEmpty()) in.epgUrl = epg;

    if (in.m3u) {
        // With no stored address the comparison is against an empty string, which cannot match
        // because submit() has already required a filled address.
        const bool unchanged = editing() && in.m3uUrl == m_storedM3u.value_or(QString()).trimmed();
        // An Xtream address in M3U form is checked by logging in, not by downloading the list.
        const bool xtreamShaped = PlaylistRepository::tryXtreamFromUrl(in.m3uUrl).has_value();
        if (!unchanged && !xtreamShaped) {
            setBusy(true);
            const int seq = ++m_requestSeq;
            const SaveStop checkStop;
            // cancel() reaches the running probe through this member.
            m_stop = checkStop;
            std::optional<int> count;
            std::exception_ptr failure;
            try {
                auto probe = PlaylistRepository::probeM3uChannelCount(in.m3uUrl, checkStop);
                count = co_await probe;
            } catch (...) {
                failure = std::current_exception();
            }
            // Checked before the failure is looked at, so a cancelled probe does not show an
            // error.
            if (!self || seq != m_requestSeq) co_return;
            if (failure) {
                showFailure(failure, u"probe m3u"_s);
                co_return;
            }
            if (*count <= 0) {
                setError(emptyPlaylistText(), std::nullopt);
                endBusy();
                co_return;
            }
            endBusy();
        }
    }

    // The save takes its own number: with the probe as 1 the save is 2, and a cancel makes it 3.
    const int seq = ++m_requestSeq;
    setBusy(true);
    m_stop = in.stop;
    Completion<db::Playlist> result;
    // Started without awaiting it. It owns copies of its input, so it can finish after this
    // controller is destroyed.
    saveInto(repo, in, result, QPointer<state::Container>(m_container));
    // At the limit the save is stopped, so nothing is stored after the user was told it failed;
    // one that has begun its final writes is about to end and is waited for.
    const auto limit = Clock::instance().callLater(kSaveLimitMs, this, [result, stop = in.stop]() mutable {
        // A false return means the save can no longer be stopped, so its own outcome is left to
        // settle the result.
        if (!stop.stop()) return;
        // The stage reached picks the message: while storing, the user reads that saving timed
        // out; earlier than that, that the server cannot be reached.
        if (stop.stage() == SaveStop::Stage::storing) result.reject(std::make_exception_ptr(StoringTimedOut()));
        else result.reject(std::make_exception_ptr(XtreamException(XtreamErrorKind::network, u"Timed out"_s)));
    });
    std::optional<db::Playlist> row;
    std::exception_ptr failure;
    try {
        auto waiting = result.wait();
        row = co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    Clock::instance().cancel(limit);
    // New details of the playlist being watched take effect without a restart, even when the
    // screen stopped waiting for this save.
    if (!failure && in.id && m_container) m_container->invalidate(state::contentRepoForActivePlaylistProvider);
    // Comes after the invalidation above, which concerns stored data and not this form. From here
    // on only the newest request may change the screen.
    if (seq != m_requestSeq) co_return;
    if (failure) {
        showFailure(failure, u"add/update playlist"_s);
        co_return;
    }
    Q_EMIT saved(row->id);
    // A handler of the signal may destroy the controller, cancel or start something new, so the
    // check is repeated after each emit. Busy ends last, which makes submit() return false while
    // the handlers run.
    if (!self || seq != m_requestSeq) co_return;
    Q_EMIT done();
    if (!self || seq != m_requestSeq) co_return;
    endBusy();
}

} // namespace tarvo::ui
