/*
 * Decides when the playback diagnostics switch appears in settings and how it looks. Taps are
 * counted by a notifier held in the container, so the reveal does not depend on the life of one
 * tile. diagTileLook() combines that flag with the preference, the environment override and the
 * last report; look() gathers these afresh at each call, and changed() tells the view to read
 * again.
 */
#include "DiagReveal.h"

#include "core/i18n/LocaleController.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "player/diag/PlaybackDiag.h"
#include "state/app/UiContext.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

bool DiagRevealNotifier::noteTap(qint64 nowMs) {
    m_taps.append(nowMs);
    // The window slides with the newest tap; a tap exactly kWindowMs old still counts.
    m_taps.removeIf([nowMs](qint64 at) { return nowMs - at > kWindowMs; });
    if (m_taps.size() < kTapsToReveal) return false;
    // Counting starts afresh, so the next true takes a full set of new taps. It is returned even
    // when already revealed, but stateChanged() goes out only on the first reveal.
    m_taps.clear();
    if (!m_revealed) {
        m_revealed = true;
        Q_EMIT stateChanged();
    }
    return true;
}

const state::NotifierProvider<DiagRevealNotifier> diagRevealProvider{
    "diagRevealProvider", [](state::Ref&) { return std::make_unique<DiagRevealNotifier>(); }};

DiagTileLook diagTileLook(bool revealed, bool pref, bool forcedByEnv, const QString& lastReport) {
    DiagTileLook look;
    look.value = pref || forcedByEnv;
    // A switch that is on, or an earlier report, shows the tile without taps.
    look.visible = revealed || look.value || !lastReport.isEmpty();
    look.enabled = !forcedByEnv;
    // The order sets the precedence: value is true when forced too, so the session text must be
    // tested first.
    if (forcedByEnv) look.subtitle = i18n::trKey(u"playback_diag_on_session"_s);
    else if (look.value) look.subtitle = i18n::trKey(u"playback_diag_on"_s);
    else if (lastReport.isEmpty()) look.subtitle = i18n::trKey(u"setting_off"_s);
    else look.subtitle = i18n::trKey(u"playback_diag_sent"_s).arg(lastReport);
    return look;
}

PlaybackDiagTileState::PlaybackDiagTileState(QObject* parent) : PlaybackDiagTileState(ui::appContainer(), parent) {}

PlaybackDiagTileState::PlaybackDiagTileState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container)
        connect(&m_container->read(diagRevealProvider), &state::Notifier::stateChanged, this,
                &PlaybackDiagTileState::changed);
    auto* diag = player::PlaybackDiag::instance();
    connect(diag, &player::PlaybackDiag::prefChanged, this, &PlaybackDiagTileState::changed);
    connect(diag, &player::PlaybackDiag::lastReportChanged, this, &PlaybackDiagTileState::changed);
}

QString PlaybackDiagTileState::title() { return i18n::trKey(u"playback_diag_title"_s); }

DiagTileLook PlaybackDiagTileState::look() const {
    const bool revealed = m_container && m_container->read(diagRevealProvider).revealed();
    const auto* diag = player::PlaybackDiag::instance();
    return diagTileLook(revealed, diag->prefValue(), diag->forcedByEnv(),
                        player::PlaybackDiag::lastReport().value_or(QString()));
}

bool PlaybackDiagTileState::noteTap() {
    if (!m_container) return false;
    return m_container->read(diagRevealProvider).noteTap(Clock::instance().nowMs());
}

void PlaybackDiagTileState::setValue(bool on) {
    // While the environment forces diagnostics on, the stored preference is left untouched.
    if (player::PlaybackDiag::instance()->forcedByEnv()) return;
    runDetached(player::PlaybackDiag::setPref(on), u"settingsPlaybackDiag"_s);
}

} // namespace tarvo::features::settings
