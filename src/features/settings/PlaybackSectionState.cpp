/*
 * Presents the playback and recording preferences to QML, reading them from the container's cells
 * at each access; the one list it keeps is that of the padding choices. The setters write to a
 * preference or to the settings repository and send no signal themselves: changed() follows when
 * the cell reports the new value. Picking a padding takes two steps that share m_before:
 * choicesFor() selects the side and fills the list, then choose() writes to that side.
 */
#include "PlaybackSectionState.h"

#include "SettingsCells.h"
#include "SettingsRules.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "data/repositories/SettingsRepository.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "state/recordings/RecordingCells.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

std::vector<state::RowRole<PaddingChoiceRow>> PaddingChoiceRow::roles() {
    return {{"minutes", &PaddingChoiceRow::minutes},
            {"label", &PaddingChoiceRow::label},
            {"current", &PaddingChoiceRow::current}};
}

PlaybackSectionState::PlaybackSectionState(QObject* parent) : PlaybackSectionState(ui::appContainer(), parent) {}

PlaybackSectionState::PlaybackSectionState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (!m_container) return;
    const auto refresh = [this] { Q_EMIT changed(); };
    followCells(this, *m_container, refresh, state::settingsProvider, state::canRecordProvider);
    followNotifier(this, *m_container, state::hardwareDecodingProvider, refresh);
    // Padding needs more than changed(): the list is rebuilt for the side last chosen, which moves
    // the current mark after choose() has written a new value.
    followNotifier(this, *m_container, state::recordPaddingProvider, [this] {
        choicesFor(m_before);
        Q_EMIT changed();
    });
}

bool PlaybackSectionState::hardwareDecoding() const {
    // Without a container this reads as on, unlike the other switches here, which read as off.
    return !m_container || m_container->read(state::hardwareDecodingProvider).state();
}

bool PlaybackSectionState::subtitles() const {
    if (!m_container) return false;
    const auto& row = m_container->read(state::settingsProvider);
    // Three tests in order: the cell may have no value yet, the value may hold no row, and only
    // then is the switch itself read. Until a row is there, subtitles show as off.
    return row.value() && *row.value() && (*row.value())->subtitlesEnabled;
}

bool PlaybackSectionState::streamStats() const {
    if (!m_container) return false;
    const auto& row = m_container->read(state::settingsProvider);
    return row.value() && *row.value() && (*row.value())->showStreamStats;
}

bool PlaybackSectionState::canRecord() const { return m_container && m_container->read(state::canRecordProvider); }

QString PlaybackSectionState::paddingLabel() const {
    if (!m_container) return {};
    // The namespace is spelled out because this method has the same name and would hide the free
    // function.
    return settings::paddingLabel(m_container->read(state::recordPaddingProvider).state());
}

QString PlaybackSectionState::startEarlyText() const {
    if (!m_container) return {};
    // The flag goes with the margin: true with before here, false with after in finishLateText().
    return paddingMarginText(m_container->read(state::recordPaddingProvider).state().before, true);
}

QString PlaybackSectionState::finishLateText() const {
    if (!m_container) return {};
    return paddingMarginText(m_container->read(state::recordPaddingProvider).state().after, false);
}

QString PlaybackSectionState::choicesTitle() const {
    return i18n::trKey(m_before ? u"padding_before_title"_s : u"padding_after_title"_s);
}

void PlaybackSectionState::setHardwareDecoding(bool on) {
    if (m_container) m_container->read(state::hardwareDecodingProvider).set(on);
}

void PlaybackSectionState::setSubtitles(bool on) {
    if (!m_container) return;
    // The player takes the switch from the settings row when it opens; the row's writes run in
    // order on the database worker, so the next player reads this one.
    const auto repo = m_container->read(state::settingsRepositoryProvider);
    runDetached(repo->setSubtitlesEnabled(on), u"settingsSubtitles"_s);
}

void PlaybackSectionState::setStreamStats(bool on) {
    if (!m_container) return;
    const auto repo = m_container->read(state::settingsRepositoryProvider);
    runDetached(repo->setShowStreamStats(on), u"settingsStreamStats"_s);
}

bool PlaybackSectionState::hasCurrentChoice() const {
    // False when the stored padding is not among the offered minutes, and also while the list is
    // empty, before choicesFor() has filled it.
    return std::any_of(choiceRows().begin(), choiceRows().end(), [](const PaddingChoiceRow& r) { return r.current; });
}

void PlaybackSectionState::choicesFor(bool before) {
    // Set ahead of the container check, so choicesTitle() names the right side even without a
    // container.
    m_before = before;
    if (!m_container) return;
    const auto padding = m_container->read(state::recordPaddingProvider).state();
    // With 5 minutes before and 10 after stored, choicesFor(false) marks the row for 10, if that
    // is offered.
    const int current = before ? padding.before : padding.after;
    std::vector<PaddingChoiceRow> rows;
    for (const int minutes : paddingChoices())
        rows.push_back({minutes, paddingChoiceLabel(minutes), minutes == current});
    m_choices.setRows(std::move(rows));
    // Sent after the rows are in place, so a listener asking hasCurrentChoice() sees the new list.
    Q_EMIT choicesChanged();
}

void PlaybackSectionState::choose(int minutes) {
    if (!m_container) return;
    auto& padding = m_container->read(state::recordPaddingProvider);
    // Just the side being edited gets a value; the other is passed as empty, so this call names no
    // new margin for it. The list is not updated here but through the padding notifier.
    if (m_before) padding.set(minutes, std::nullopt);
    else padding.set(std::nullopt, minutes);
}

} // namespace tarvo::features::settings
