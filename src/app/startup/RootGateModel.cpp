/*
 * Turns the states of several cells into the one view the app's base shows. attach connects the
 * cells, and their queued change signals lead to decide, which reads everything afresh and
 * publishes view, error message and missing login together through viewChanged. retry,
 * loginEntered and skipLogin alter what decide reads and then call it directly. The note about a
 * kept login runs beside this, with its own cell, timer and signal.
 */
#include "RootGateModel.h"

#include "StartupTask.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "features/onboarding/LoginKeptNotice.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"

#include <QMetaEnum>

namespace tarvo::app {

RootGateModel::RootGateModel(QObject* parent) : QObject(parent) {}

RootGateModel::~RootGateModel() {
    for (const auto& c : m_connections) QObject::disconnect(c);
    Clock::instance().cancel(m_noticeTimer);
}

namespace {
// Puts the name in place of every "%s" in the translated text; a translation without "%s" comes
// back unchanged.
QString trWith(const QString& key, const QString& name) {
    return i18n::LocaleController::instance().tr(key).replace(QStringLiteral("%s"), name);
}
} // namespace

QString RootGateModel::splashText() const { return kSplashSettingUp; }

QString RootGateModel::loginPrompt() const {
    if (!m_login) return {};
    QString text = trWith(QStringLiteral("login_needed_again"), m_login->playlistName);
    if (m_login->noKeyring)
        text += u' ' + i18n::LocaleController::instance().tr(QStringLiteral("login_needed_no_keyring"));
    return text;
}

void RootGateModel::componentComplete() {
    // A container attached before QML completes the element is kept.
    if (!m_container) attach(ui::appContainer());
}

void RootGateModel::attach(state::Container* container) {
    // Old connections go first, else cells of the former container would go on triggering
    // decisions about the new one.
    for (const auto& c : m_connections) QObject::disconnect(c);
    m_connections.clear();
    m_container = container;
    if (!m_container) return;
    watch(m_container->cell(startupProvider));
    watch(m_container->cell(state::playlistsProvider));
    watch(m_container->cell(state::profilesProvider));
    watch(m_container->cell(state::demoModeProvider));
    watch(m_container->cell(missingLoginProvider));
    m_connections.push_back(QObject::connect(&m_container->cell(ui::loginKeptNoticeProvider), &state::CellBase::changed,
                                             this, &RootGateModel::showLoginNotice, Qt::QueuedConnection));
    // The connections report only later changes, so the present state needs a decision of its own.
    decide();
}

void RootGateModel::watch(state::CellBase& cell) {
    // Queued: a cell announces a change before its new value can be read, and a decision taken
    // inside a build would read a half-built graph.
    m_connections.push_back(
        QObject::connect(&cell, &state::CellBase::changed, this, &RootGateModel::decide, Qt::QueuedConnection));
}

void RootGateModel::retry() {
    if (!m_container) return;
    log::line(u"STARTUP", {{u"retry", QStringLiteral("1")}});
    // The lists that failed with the start (a database another copy held) are read again too:
    // a failed list would otherwise count as empty and send a user with playlists to onboarding.
    if (m_container->read(state::playlistsProvider).hasError()) m_container->invalidate(state::playlistsProvider);
    if (m_container->read(state::profilesProvider).hasError()) m_container->invalidate(state::profilesProvider);
    if (m_container->read(state::settingsProvider).hasError()) m_container->invalidate(state::settingsProvider);
    m_container->invalidate(startupProvider);
    decide();
}

void RootGateModel::loginEntered() {
    if (!m_container) return;
    m_container->invalidate(missingLoginProvider);
    decide();
}

void RootGateModel::skipLogin() {
    if (!m_login) return;
    log::line(u"STARTUP", {{u"login_skipped", m_login->playlistId}});
    // Kept by playlist id and in memory only, so another playlist's missing login is still asked
    // for.
    m_skippedLogins.insert(m_login->playlistId);
    decide();
}

void RootGateModel::showLoginNotice() {
    if (!m_container) return;
    const ui::LoginKeptNotice notice = m_container->read(ui::loginKeptNoticeProvider);
    // Serial 0 means no notice has been given yet.
    if (notice.serial == 0) return;
    m_loginNotice = trWith(QStringLiteral("login_kept_for_this_run"), notice.playlistName);
    // Without this, the timer of an earlier note would take the new one down before its 15 s are
    // over.
    Clock::instance().cancel(m_noticeTimer);
    m_noticeTimer = Clock::instance().callLater(kLoginNoticeMs, this, [this] { dismissLoginNotice(); });
    Q_EMIT loginNoticeChanged();
}

void RootGateModel::dismissLoginNotice() {
    Clock::instance().cancel(m_noticeTimer);
    m_noticeTimer = 0;
    if (m_loginNotice.isEmpty()) return;
    m_loginNotice.clear();
    Q_EMIT loginNoticeChanged();
}

void RootGateModel::decide() {
    if (!m_container) return;
    // A call that arrives while the reads below are running only leaves a mark; the outer call
    // then goes round again, so decisions never nest and the change is not lost.
    if (m_deciding) {
        m_again = true;
        return;
    }
    m_deciding = true;
    View next = View::Splash;
    QString message;
    std::optional<MissingLogin> login;
    do {
        m_again = false;
        const auto& task = m_container->read(startupProvider);
        const auto& playlists = m_container->read(state::playlistsProvider);
        const auto& profiles = m_container->read(state::profilesProvider);
        // Loading is tested before failure: a failed task with a playlist list still loading gives
        // the splash, not the error.
        if (task.isLoading() || playlists.isLoading() || profiles.isLoading()) {
            next = View::Splash;
        } else if (task.hasError()) {
            next = View::Error;
            message = startupErrorMessage(task.exception, task.error);
        } else {
            // A failed playlist list counts as no playlist.
            const auto* list = playlists.value();
            const bool none = !list || list->empty();
            if (none && !m_container->read(state::demoModeProvider)) {
                next = View::Onboarding;
            } else if (none) {
                next = View::Scaffold;
            } else {
                // A login looked at again keeps the last answer on screen meanwhile.
                const auto& missing = m_container->read(missingLoginProvider);
                // Three cases: a null pointer means no answer yet, a pointer to an empty optional
                // means no login is missing, and a pointer to a filled one names the playlist.
                const std::optional<MissingLogin>* known = missing.value()
                                                               ? missing.value()
                                                               : (missing.isLoading() && missing.data ? &*missing.data
                                                                                                      : nullptr);
                // Only a first look-up without an earlier answer holds the splash. One that failed
                // and left no answer falls through to the scaffold.
                if (!known && missing.isLoading()) next = View::Splash;
                else if (known && *known && !m_skippedLogins.contains((*known)->playlistId)) {
                    next = View::LoginNeeded;
                    login = **known;
                } else next = View::Scaffold;
            }
        }
    } while (m_again);
    m_deciding = false;
    // All three are compared because they share one signal: a new error text under an unchanged
    // Error view must still reach QML.
    if (next == m_view && message == m_errorMessage && login == m_login) return;
    if (next != m_view)
        log::line(u"STARTUP", {{u"gate", QString::fromLatin1(QMetaEnum::fromType<View>().valueToKey(int(next)))}});
    // The members are set before the signal, since its handlers read them through the getters.
    m_view = next;
    m_errorMessage = message;
    m_login = login;
    Q_EMIT viewChanged();
}

} // namespace tarvo::app
