/*
 * Decides whether the expired-playlist notice shows and supplies its texts. No result is stored:
 * each getter reads the container's cells and the active account afresh, and changes in either are
 * passed on as changed(), which makes QML ask again. The buttons write to the cells and so hide
 * the notice through the same path.
 */
#include "app/scaffold/overlays/ExpiryNotice.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "core/i18n/LocaleController.h"
#include "data/domain/PlaylistExpiry.h"
#include "state/app/AppCells.h"
#include "state/shell/ShellMemory.h"

namespace tarvo::app {

namespace {
// Empty without a container, an account seam or an active account; callers must handle that apart
// from an account that has not expired.
std::optional<PlaylistExpiry> activeExpiry(state::Container* container) {
    if (!container) return std::nullopt;
    AccountSeam* seam = container->read(accountSeamProvider);
    const auto account = seam ? seam->activeAccount() : std::nullopt;
    if (!account) return std::nullopt;
    return expiryFromEpoch(i18n::LocaleController::instance().languageCode(), account->expiryEpoch);
}
} // namespace

ExpiryNotice::ExpiryNotice(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container) {
        auto& demo = m_container->cell(state::demoModeProvider);
        connect(&demo, &state::CellBase::changed, this, &ExpiryNotice::changed);
        auto& playlists = m_container->cell(state::playlistsProvider);
        connect(&playlists, &state::CellBase::changed, this, &ExpiryNotice::changed);
        auto& dismissed = m_container->cell(state::expiryNoticeDismissedProvider);
        connect(&dismissed, &state::CellBase::changed, this, &ExpiryNotice::changed);
        // The account is not a cell, so its changes need a subscription of their own.
        if (AccountSeam* seam = m_container->read(accountSeamProvider))
            seam->subscribe(this, [this] { Q_EMIT changed(); });
    }
}

bool ExpiryNotice::shown() const {
    // Dismissal and demo mode are checked first, so the account is not looked up while either
    // holds.
    if (!m_container || m_container->read(state::expiryNoticeDismissedProvider) ||
        m_container->read(state::demoModeProvider))
        return false;
    const auto expiry = activeExpiry(m_container);
    return expiry && expiry->expired;
}

QString ExpiryNotice::title() const { return overlayTr("playlist_expired_title"); }

QString ExpiryNotice::message() const {
    const auto expiry = activeExpiry(m_container);
    // Without an expiry the label is empty and the text starts with the blank line.
    const QString label = expiry ? expiry->label : QString();
    return label + QStringLiteral("\n\n") + overlayTr("playlist_expired_body");
}

QString ExpiryNotice::confirmLabel() const {
    // A list that has no value yet gives null and counts as zero playlists, so the label is the
    // one for adding.
    const auto* playlists = m_container ? m_container->read(state::playlistsProvider).value() : nullptr;
    const size_t count = playlists ? playlists->size() : 0;
    return overlayTr(count < 2 ? "add_playlist_action" : "switch_playlist");
}

void ExpiryNotice::later() {
    // The cell's change tells every notice of this container.
    if (m_container) m_container->set(state::expiryNoticeDismissedProvider, true);
}

void ExpiryNotice::confirm() {
    // Dismisses first, so the notice is gone before the playlists open, and goes even when there
    // is no seam to open them.
    later();
    if (AccountSeam* seam = m_container ? m_container->read(accountSeamProvider) : nullptr) seam->openPlaylists();
}

void ExpiryNotice::browseDemo() {
    // The dismissal outlasts demo mode: turning demo mode off later does not bring the notice
    // back.
    later();
    if (m_container) m_container->set(state::demoModeProvider, true);
}

} // namespace tarvo::app
