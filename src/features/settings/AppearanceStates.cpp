/*
 * Backs the appearance, display and discover settings with objects that hold no setting of their
 * own: a getter reads the holder in the container at the moment of the call, and a setter or
 * toggle writes to that holder. The writes emit nothing themselves. The view hears of a change
 * through the followNotifier subscriptions made in the constructors, so a change made elsewhere
 * takes the same path. The size chips and the discover cards are row models, rebuilt from the
 * holders when those change. Without a container the getters give fixed defaults and the writes do
 * nothing.
 */
#include "AppearanceStates.h"

#include "SettingsCells.h"
#include "SettingsRules.h"
#include "core/i18n/LocaleController.h"
#include "state/app/UiContext.h"
#include "state/hidden/HiddenContent.h"
#include "state/prefs/PrefHolders.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

// ---- appearance ----

AppearanceState::AppearanceState(QObject* parent) : AppearanceState(ui::appContainer(), parent) {}

AppearanceState::AppearanceState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The calls below dereference the container, so a null one has to stop here.
    if (!m_container) return;
    // One signal serves all three properties, so a change to one makes the bindings of the other
    // two read again as well.
    const auto refresh = [this] { Q_EMIT changed(); };
    followNotifier(this, *m_container, state::ownKeyboardProvider, refresh);
    followNotifier(this, *m_container, state::use24HourClockProvider, refresh);
    followNotifier(this, *m_container, state::useFahrenheitProvider, refresh);
}

bool AppearanceState::ownKeyboard() const {
    return m_container && m_container->read(state::ownKeyboardProvider).state();
}
bool AppearanceState::clock24() const {
    // Without a container this answers true, while the keyboard and Fahrenheit switches answer
    // false.
    return !m_container || m_container->read(state::use24HourClockProvider).state();
}
bool AppearanceState::fahrenheit() const {
    return m_container && m_container->read(state::useFahrenheitProvider).state();
}

void AppearanceState::toggleKeyboard() {
    // The QPointer reads as null once the container is destroyed, and the press is then dropped.
    if (m_container) m_container->read(state::ownKeyboardProvider).toggle();
}
void AppearanceState::toggleClock() {
    if (m_container) m_container->read(state::use24HourClockProvider).toggle();
}
void AppearanceState::toggleFahrenheit() {
    if (m_container) m_container->read(state::useFahrenheitProvider).toggle();
}

// ---- display ----

std::vector<state::RowRole<ScaleChipRow>> ScaleChipRow::roles() {
    return {{"label", &ScaleChipRow::label}, {"scale", &ScaleChipRow::scale}, {"selected", &ScaleChipRow::selected}};
}

DisplayState::DisplayState(QObject* parent) : DisplayState(ui::appContainer(), parent) {}

DisplayState::DisplayState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // Comes before the null check so that the chips are filled without a container too; scale()
    // then gives kDefault.
    refreshChips();
    if (!m_container) return;
    const auto refresh = [this] { Q_EMIT changed(); };
    followNotifier(this, *m_container, state::showChannelLogosProvider, refresh);
    followNotifier(this, *m_container, state::liveAutoPreviewProvider, refresh);
    // The chips are rebuilt before changed() goes out, so a handler that reads selectedIndex finds
    // the selected flags of the model already in step with it.
    followNotifier(this, *m_container, state::uiScaleProvider, [this] {
        refreshChips();
        Q_EMIT changed();
    });
}

double DisplayState::scale() const {
    return m_container ? m_container->read(state::uiScaleProvider).state() : state::UiScaleNotifier::kDefault;
}

bool DisplayState::channelLogos() const {
    // Logos, like auto-preview below, count as on when there is no container.
    return !m_container || m_container->read(state::showChannelLogosProvider).state();
}
bool DisplayState::autoPreview() const {
    return !m_container || m_container->read(state::liveAutoPreviewProvider).state();
}
// The settings:: qualifier is needed: inside the class the plain name finds this member, which
// takes no argument, and hides the free function.
QString DisplayState::scalePercent() const { return settings::scalePercent(scale()); }
int DisplayState::selectedIndex() const { return selectedScaleIndex(scale()); }

void DisplayState::refreshChips() {
    // When the scale matches no chip this is -1, which equals no i below, so every chip is built
    // unselected.
    const int selected = selectedIndex();
    std::vector<ScaleChipRow> rows;
    const auto& scales = displayScales();
    for (int i = 0; i < scales.size(); ++i) rows.push_back({scaleChipLabel(scales[i]), scales[i], i == selected});
    m_chips.setRows(std::move(rows));
}

void DisplayState::setChannelLogos(bool on) {
    if (m_container) m_container->read(state::showChannelLogosProvider).set(on);
}
void DisplayState::setAutoPreview(bool on) {
    if (m_container) m_container->read(state::liveAutoPreviewProvider).set(on);
}
void DisplayState::chooseScale(int index) {
    const auto& scales = displayScales();
    // The index comes from the caller unchecked: with five sizes, 0 to 4 pass, while -1 and 5 are
    // ignored.
    if (!m_container || index < 0 || index >= scales.size()) return;
    // Neither the chips nor changed() are touched here; the uiScaleProvider follower in the
    // constructor sees to both when the holder reports the new scale.
    m_container->read(state::uiScaleProvider).set(scales[index]);
}

// ---- discover ----

std::vector<state::RowRole<DiscoverCardRow>> DiscoverCardRow::roles() {
    return {{"cardId", &DiscoverCardRow::cardId},
            {"icon", &DiscoverCardRow::icon},
            {"label", &DiscoverCardRow::label},
            {"description", &DiscoverCardRow::description},
            {"on", &DiscoverCardRow::on}};
}

const QList<DiscoverCardSpec>& discoverCardSpecs() {
    // Built once, on the first call, so the texts are kept as keys that stay valid when the
    // language changes. Each id is also what is looked up in the hidden list: a renamed id would
    // no longer match an entry stored under the old one, and its card would come back on.
    static const QList<DiscoverCardSpec> cards{
        {u"hub"_s, u"apps"_s, u"free_hub"_s, u"discover_free_hub_desc"_s},
        {u"files"_s, u"folder_open"_s, u"my_files"_s, u"my_files_subtitle"_s},
        {u"radio"_s, u"radio"_s, u"radio"_s, u"radio_internet_stations"_s},
        {u"weather"_s, u"wb_sunny"_s, u"weather"_s, u"weather_subtitle"_s},
        {u"news"_s, u"newspaper"_s, u"news"_s, u"news_subtitle"_s},
        {u"sports"_s, u"scoreboard"_s, u"sports_title"_s, u"sports_subtitle"_s},
        {u"podcasts"_s, u"podcasts"_s, u"podcasts_title"_s, u"podcasts_subtitle"_s},
        {u"daily_dose"_s, u"sentiment_satisfied"_s, u"fun_title"_s, u"discover_daily_dose_desc"_s},
        {u"audiobooks"_s, u"menu_book"_s, u"audiobooks_title"_s, u"audiobooks_subtitle"_s},
        {u"cams"_s, u"videocam"_s, u"cams_title"_s, u"cams_eyebrow"_s},
        {u"classics"_s, u"theaters"_s, u"documentaries"_s, u"discover_classics_desc"_s},
        {u"space"_s, u"rocket_launch"_s, u"space_hub_title"_s, u"space_hub_eyebrow"_s},
        {u"trivia"_s, u"quiz"_s, u"trivia"_s, u"trivia_subtitle"_s},
    };
    return cards;
}

std::vector<DiscoverCardRow> discoverCardRows(const QStringList& hidden) {
    std::vector<DiscoverCardRow> rows;
    for (const auto& card : discoverCardSpecs()) {
        // The desktop build offers no local files screen.
        if (card.id == u"files"_s) continue;
        // The setting lists what is hidden while the row says what is on, so the sense is turned
        // round here. With hidden = {"radio"} the radio row gets on = false and the other eleven
        // rows get true.
        rows.push_back(
            {card.id, card.icon, i18n::trKey(card.label), i18n::trKey(card.description), !hidden.contains(card.id)});
    }
    return rows;
}

DiscoverSectionState::DiscoverSectionState(QObject* parent) : DiscoverSectionState(ui::appContainer(), parent) {}

DiscoverSectionState::DiscoverSectionState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The rows hold translated text, not keys, so a change of language has to rebuild them, with
    // or without a container.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &DiscoverSectionState::refresh);
    if (m_container) {
        // changed() speaks for rowShown alone. A change to the hidden cards goes into the model
        // through refresh() instead, as the cards property itself is constant.
        followNotifier(this, *m_container, state::discoverRowHiddenProvider, [this] { Q_EMIT changed(); });
        followNotifier(this, *m_container, state::hiddenDiscoverProvider, [this] { refresh(); });
    }
    refresh();
}

bool DiscoverSectionState::rowShown() const {
    // The holder stores hidden rather than shown, so the value is negated here on reading and in
    // setRowShown() on writing.
    return !m_container || !m_container->read(state::discoverRowHiddenProvider).state();
}

void DiscoverSectionState::refresh() {
    // Without a container the hidden list is empty, which switches every listed card on.
    const QStringList hidden = m_container ? m_container->read(state::hiddenDiscoverProvider).state() : QStringList();
    m_cards.setRows(discoverCardRows(hidden));
}

// Writes the flag of the row alone. The list of hidden cards is left as it is, so the choice made
// for each card is still there when the row is shown again.
void DiscoverSectionState::setRowShown(bool shown) {
    if (m_container) m_container->read(state::discoverRowHiddenProvider).set(!shown);
}

void DiscoverSectionState::setCardOn(const QString& id, bool on) {
    if (!m_container || !rowShown()) return;
    m_container->read(state::hiddenDiscoverProvider).setHidden(id, !on);
}

} // namespace tarvo::features::settings
