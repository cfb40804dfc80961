/*
 * Keeps the state of the radio page: genre and letter chips, a search text and the station tiles.
 * The genre decides which cell of radioStationsProvider is read, while search and letter only
 * filter the list in that cell. A genre change must therefore call follow() before refresh(), or
 * the page would go on listening to the old cell. Changes of a cell or the language go through
 * m_refreshLater, user actions call refresh() directly, and either way all rows are rebuilt before
 * one statusChanged.
 */
#include "features/audio/RadioScreenState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "features/audio/AudioPlayerState.h"
#include "state/app/UiContext.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

// m_genre is a position in this list and starts at 0, so the first entry is the page's opening
// list.
const QList<std::pair<QString, QString>>& radioGenres() {
    static const QList<std::pair<QString, QString>> genres{
        {u"popular"_s, kTopStationsKey},  {u"pop"_s, u"pop"_s},         {u"rock"_s, u"rock"_s},
        {u"news"_s, u"news"_s},           {u"dance"_s, u"dance"_s},     {u"jazz"_s, u"jazz"_s},
        {u"classical"_s, u"classical"_s}, {u"country"_s, u"country"_s}, {u"talk"_s, u"talk"_s}};
    return genres;
}

const QStringList& radioLetters() {
    static const QStringList letters = [] {
        QStringList out{u"#"_s};
        for (char c = 'A'; c <= 'Z'; ++c) out << QString(QChar(c));
        return out;
    }();
    return letters;
}

QList<RadioStation> filterStations(const QList<RadioStation>& stations, const QString& query, const QString& letter) {
    const QString q = query.trimmed().toLower();
    QList<RadioStation> out;
    for (const RadioStation& s : stations) {
        if (!q.isEmpty() && !s.name.toLower().contains(q)) continue;
        if (!letter.isEmpty()) {
            const QString name = s.name.trimmed();
            const QString first = name.isEmpty() ? QString() : name.left(1).toUpper();
            // Upper-casing can lengthen a letter ("ß" becomes "SS"), hence the size check before
            // looking at the character.
            const bool latin = first.size() == 1 && first.at(0) >= u'A' && first.at(0) <= u'Z';
            // "#" drops the names that start with A to Z, any other letter drops those that differ
            // from it. "1Live" and "Énergie" are thus both found under "#", and "Énergie" not
            // under "E".
            if (letter == u"#"_s ? latin : first != letter) continue;
        }
        out.append(s);
    }
    return out;
}

RadioScreenState::RadioScreenState(QObject* parent) : RadioScreenState(ui::appContainer(), parent) {}

RadioScreenState::RadioScreenState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The chips' labels follow the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            [this] { m_refreshLater.request(); });
    follow();
    refresh();
}

void RadioScreenState::follow() {
    // Without this, an answer arriving for a genre already left would still rebuild the page.
    if (m_link) disconnect(m_link);
    if (!m_container) return;
    m_link = connect(&m_container->cell(radioStationsProvider, key()), &state::CellBase::changed, this,
                     [this] { m_refreshLater.request(); });
}

void RadioScreenState::refresh() {
    std::vector<AudioChipRow> genres;
    for (int i = 0; i < radioGenres().size(); ++i)
        genres.push_back({radioGenres().at(i).second, i18n::trKey(radioGenres().at(i).first), i == m_genre});
    m_genres.setRows(std::move(genres));
    // "All" takes row 0 and moves each letter one place on, which selectLetter() undoes.
    std::vector<AudioChipRow> letters{{u"all"_s, i18n::trKey(u"all"_s), m_letter.isEmpty()}};
    for (const QString& l : radioLetters()) letters.push_back({l, l, l == m_letter});
    m_letters.setRows(std::move(letters));

    QString status = u"loading"_s;
    // Cleared first, so play() finds no station while the cell has no list.
    m_shown.clear();
    if (m_container) {
        const auto& cell = m_container->read(radioStationsProvider, key());
        status = listStatusOf(cell);
        if (const auto* list = cell.value()) {
            m_shown = filterStations(*list, m_search, m_letter);
            // "filtered" needs a list that had stations: 40 loaded and no match gives "filtered",
            // while an empty list keeps the status from listStatusOf().
            if (!list->isEmpty() && m_shown.isEmpty()) status = u"filtered"_s;
        }
    }
    std::vector<AudioItemRow> rows;
    // Rows follow the order of m_shown, so a tile's index can be used on m_shown in play().
    for (const RadioStation& s : std::as_const(m_shown)) rows.push_back({s.url, s.name, s.meta(), s.favicon, 0});
    m_stations.setRows(std::move(rows));
    m_status = status;
    Q_EMIT statusChanged();
}

void RadioScreenState::setSearchText(const QString& text) {
    if (text == m_search) return;
    m_search = text;
    refresh();
}

void RadioScreenState::selectGenre(int index) {
    // Choosing the current genre does nothing. The search text and letter are kept when the genre
    // changes.
    if (index < 0 || index >= radioGenres().size() || index == m_genre) return;
    m_genre = index;
    follow();
    refresh();
}

void RadioScreenState::selectLetter(int index) {
    // The upper bound is inclusive because of the "All" row: with 27 texts, 0 is "All", 1 is "#",
    // 2 is "A" and 27 is "Z".
    if (index < 0 || index > radioLetters().size()) return;
    const QString letter = index == 0 ? QString() : radioLetters().at(index - 1);
    m_letter = letter == m_letter ? QString() : letter;
    refresh();
}

void RadioScreenState::retry() {
    if (!m_container) return;
    // Only the current genre's cell is invalidated, and the refresh that follows reads it again at
    // once.
    m_container->cell(radioStationsProvider, key()).invalidate();
    refresh();
}

void RadioScreenState::play(int index) {
    // The index counts within the filtered stations, not the full list.
    if (!m_container || index < 0 || index >= m_shown.size()) return;
    const RadioStation& s = m_shown.at(index);
    AudioPlayerSetup setup{.kind = player::AudioSession::Kind::Stream,
                           .look = u"radio"_s,
                           .title = s.name,
                           .subtitle = s.meta(),
                           .artUrl = s.favicon,
                           .nowPlayingLabel = u"📻 "_s + s.name,
                           .tracks = {{s.name, s.url}}};
    runDetached(showAudioPlayer(m_container, std::move(setup)), u"radio player"_s);
}

QCoro::Task<> showRadio(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    auto* page = new RadioScreenState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"RadioScreen"_s,
                                     u"qrc:/audio/RadioScreen.qml"_s,
                                     {{u"radio"_s, QVariant::fromValue(page)}, {u"activity"_s, activity}}},
                                    u"RADIO"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::audio
