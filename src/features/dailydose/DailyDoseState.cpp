/*
 * Drives a page of joke, game, word and fact panes from one selected rail index. Input from QML
 * changes the selection, the per-section positions or the revealed set, then runs refresh, which
 * rebuilds the rail, reads the cell of the open pane and emits the one signal that all changing
 * properties share. Changes of the three watched cells reach the same refresh through a queued
 * request. The getters compute their text from this state on each read, so state must be complete
 * before the signal goes out.
 */
#include "features/dailydose/DailyDoseState.h"

#include "core/utils/Detached.h"
#include "state/adult/AdultCells.h"
#include "widgets/navigation/PagePush.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::dailydose {

namespace {

struct SectionLook {
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    QColor accent; // invalid: the palette's accent
};

SectionLook lookOf(DoseSection section) {
    switch (section) {
    case DoseSection::kids:
        return {u"kids"_s, u"Kids Jokes"_s, u"Safe for everyone"_s, u"child_care"_s, QColor(0x34, 0xD3, 0x99)};
    case DoseSection::classic:
        return {u"classic"_s, u"Classic Jokes"_s, u"Everyday humour"_s, u"sentiment_very_satisfied"_s,
                QColor(0xFB, 0xBF, 0x24)};
    case DoseSection::adult:
        return {u"adult"_s, u"Adult Jokes"_s, u"Rude, 18+"_s, u"local_bar"_s, QColor(0xF5, 0x33, 0x4F)};
    case DoseSection::games:
        return {u"games"_s, u"Drinking Games"_s, u"Rules for a party"_s, u"casino"_s, QColor(0xA7, 0x8B, 0xFA)};
    case DoseSection::word:
        return {u"word"_s, u"Word of the Day"_s, u"Learn one word"_s, u"abc"_s, QColor(0x38, 0xBD, 0xF8)};
    case DoseSection::facts: return {u"facts"_s, u"Did You Know"_s, u"A random fact"_s, u"lightbulb"_s, QColor()};
    }
    // No default case above, so a compiler can warn when a new section has no look; only a value
    // outside the listed cases gets here.
    return {};
}

} // namespace

std::vector<state::RowRole<DoseSectionRow>> DoseSectionRow::roles() {
    return {{"sectionId", &DoseSectionRow::id},
            {"title", &DoseSectionRow::title},
            {"subtitle", &DoseSectionRow::subtitle},
            {"icon", &DoseSectionRow::icon},
            {"selected", &DoseSectionRow::selected}};
}

QCoro::Task<> showDailyDose(QPointer<state::Container> container) {
    if (!container) co_return;
    auto* dose = new DailyDoseState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Dailydose"_s,
                                     u"DailyDoseScreen"_s,
                                     u"qrc:/dailydose/DailyDoseScreen.qml"_s,
                                     {{u"dose"_s, QVariant::fromValue(dose)}}},
                                    u"DOSE"_s, dose);
    co_await std::move(showing);
}

// Adult jokes go in the middle, so later sections move: games is at index 3 with them and at 2
// without. Take a section from m_sections, not from a fixed index.
QList<DoseSection> doseSections(bool adultVisible) {
    QList<DoseSection> list{DoseSection::kids, DoseSection::classic};
    if (adultVisible) list.append(DoseSection::adult);
    list.append({DoseSection::games, DoseSection::word, DoseSection::facts});
    return list;
}

DailyDoseState::DailyDoseState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container) {
        const std::initializer_list<state::CellBase*> cells{&m_container->cell(state::adultVisibilityProvider),
                                                            &m_container->cell(wordOfDayProvider),
                                                            &m_container->cell(factProvider)};
        for (state::CellBase* cell : cells)
            connect(cell, &state::CellBase::changed, this, [this] { m_refreshLater.request(); });
    }
    refresh();
}

DoseSection DailyDoseState::current() const {
    // The list is empty until the first refresh has filled it.
    if (m_sections.isEmpty()) return DoseSection::kids;
    return m_sections.at(std::clamp(m_selected, 0, int(m_sections.size()) - 1));
}

int DailyDoseState::position(DoseSection section) const {
    const auto it = m_positions.find(section);
    // A section that was never advanced has no entry and starts at its first item.
    return it == m_positions.end() ? 0 : it->second;
}

// Null for the game, word and fact panes; setup, answer and reveal use that to tell whether a joke
// is showing.
const QList<Joke>* DailyDoseState::jokes() const {
    switch (current()) {
    case DoseSection::kids: return &kidsJokes();
    case DoseSection::classic: return &classicJokes();
    case DoseSection::adult: return &adultJokes();
    default: return nullptr;
    }
}

const PartyGame& DailyDoseState::game() const {
    const auto& games = partyGames();
    // Reads the games position whatever pane is open, so the game properties have a value in every
    // pane.
    return games.at(position(DoseSection::games) % games.size());
}

QString DailyDoseState::pane() const {
    switch (current()) {
    case DoseSection::games: return u"game"_s;
    case DoseSection::word: return u"word"_s;
    case DoseSection::facts: return u"fact"_s;
    default: return u"joke"_s;
    }
}

QColor DailyDoseState::accent() const { return lookOf(current()).accent; }

QString DailyDoseState::counter() const {
    const DoseSection section = current();
    const int count = doseSectionCount(section);
    if (count <= 1) return {};
    // Positions count from 0 and the text from 1: position 2 of 24 reads "3 / 24".
    return QString::number(position(section) % count + 1) + u" / "_s + QString::number(count);
}

QString DailyDoseState::setup() const {
    const auto* list = jokes();
    return list ? list->at(position(current()) % list->size()).setup : QString();
}

QString DailyDoseState::answer() const {
    const auto* list = jokes();
    return list ? list->at(position(current()) % list->size()).answer : QString();
}

void DailyDoseState::refresh() {
    // Without a container, or with any other visibility, the adult section is left out.
    const bool adult = m_container && m_container->read(state::adultVisibilityProvider) == AdultVisibility::visible;
    const QList<DoseSection> sections = doseSections(adult);
    m_sections = sections;
    // When the adult tile goes while facts is selected at 5, the clamp gives 4, which is facts in
    // the shorter list.
    m_selected = std::clamp(m_selected, 0, int(m_sections.size()) - 1);
    std::vector<DoseSectionRow> rows;
    for (int i = 0; i < m_sections.size(); ++i) {
        const SectionLook look = lookOf(m_sections.at(i));
        rows.push_back({look.id, look.title, look.subtitle, look.icon, i == m_selected});
    }
    m_sectionRows.setRows(std::move(rows));

    // The word and the fact are read only while their pane shows.
    if (m_container && current() == DoseSection::word) {
        const auto& word = m_container->read(wordOfDayProvider);
        if (const auto* value = word.value()) m_word = *value;
        // An error wins over a value, though a value copied above stays in m_word.
        m_wordStatus = word.hasError() ? u"error"_s : (word.value() ? u"data"_s : u"loading"_s);
    }
    if (m_container && current() == DoseSection::facts) {
        const auto& fact = m_container->read(factProvider);
        // The shown fact stays while the next one loads.
        if (fact.data) m_fact = fact.data->text;
        m_factStatus = fact.hasError() ? u"error"_s : (fact.data ? u"data"_s : u"loading"_s);
    }
    Q_EMIT changed();
}

void DailyDoseState::select(int position) {
    if (position < 0 || position >= m_sections.size() || position == m_selected) return;
    // The order matters: current() below depends on the new index, and the word must be
    // invalidated before refresh reads it.
    m_selected = position;
    // Each showing of the word pane looks the word up again.
    if (m_container && current() == DoseSection::word) m_container->invalidate(wordOfDayProvider);
    refresh();
}

void DailyDoseState::next() {
    const DoseSection section = current();
    const int count = doseSectionCount(section);
    if (count <= 1) return;
    // Wraps at the end: from position 23 of 24, (23 + 1) % 24 is 0.
    m_positions[section] = (position(section) + 1) % count;
    // The mark belongs to the section, not to one joke, so without this the next joke would open
    // with its answer shown.
    m_revealed.erase(section);
    refresh();
}

void DailyDoseState::reveal() {
    if (!jokes()) return;
    // Kept per section: leaving for another tile and coming back still shows the answer, until
    // next() clears it.
    m_revealed.insert(current());
    refresh();
}

void DailyDoseState::retryWord() {
    if (m_container) m_container->invalidate(wordOfDayProvider);
    refresh();
}

void DailyDoseState::anotherFact() {
    // The old text stays in m_fact until refresh finds new data. next() does nothing in this pane,
    // as its count is 1.
    if (m_container) m_container->invalidate(factProvider);
    refresh();
}

} // namespace tarvo::features::dailydose
