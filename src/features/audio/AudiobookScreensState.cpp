/*
 * Holds the state behind the audiobook screens and pushes their pages. Feed cells are watched
 * through their changed signal, which asks m_refreshLater for a refresh; refresh() then copies the
 * cell's value into m_list, builds the rows from it and emits changed for QML. Control runs from
 * showAudiobooks() to AudiobooksState, whose open() starts the detail page, whose play() starts
 * the player. Row indexes coming back from QML are looked up in m_list, so list and rows have to
 * be rebuilt together.
 */
#include "features/audio/AudiobookScreensState.h"

#include "core/utils/Detached.h"
#include "features/audio/AudioPlayerState.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

namespace {

// Parameters are taken by value because the coroutine's frame keeps them across the await; the
// QPointer reads as null once the container is destroyed.
QCoro::Task<> showAudiobookDetail(QPointer<state::Container> container, Audiobook book) {
    if (!container) co_return;
    auto* page = new AudiobookDetailState(container, std::move(book));
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"AudiobookDetailScreen"_s,
                                     u"qrc:/audio/AudiobookDetailScreen.qml"_s,
                                     {{u"detail"_s, QVariant::fromValue(page)}}},
                                    u"AUDIOBOOK"_s, page);
    co_await std::move(showing);
}

} // namespace

AudiobooksState::AudiobooksState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    setQuery(QString());
}

void AudiobooksState::setQuery(const QString& query) {
    m_query = query;
    // Drops the link to the previous query's cell first; otherwise a late answer to an old search
    // would still ask for a refresh.
    if (m_link) disconnect(m_link);
    if (m_container)
        m_link = connect(&m_container->cell(audiobooksListProvider, m_query), &state::CellBase::changed, this,
                         [this] { m_refreshLater.request(); });
    refresh();
}

// Without a container the page stays at "loading" with no rows; with one, a cell that has no value
// leaves the list empty and only the status tells why.
void AudiobooksState::refresh() {
    m_list.clear();
    m_status = u"loading"_s;
    if (m_container) {
        const auto& cell = m_container->read(audiobooksListProvider, m_query);
        m_status = listStatusOf(cell);
        if (const auto* list = cell.value()) m_list = *list;
    }
    std::vector<AudioItemRow> rows;
    for (int i = 0; i < m_list.size(); ++i) {
        const Audiobook& b = m_list.at(i);
        // Duplicates stay in the catalogue: the place makes each row its own.
        rows.push_back({QString::number(i) + u'/' + b.rssUrl, b.title, b.authors, b.coverUrl, 0});
    }
    m_books.setRows(std::move(rows));
    Q_EMIT changed();
}

// Blank text is a valid submit here: it trims to the empty query, which is the catalogue's key.
// Submitting the query already shown does nothing, so it does not serve as a retry.
void AudiobooksState::submit(const QString& text) {
    const QString q = text.trimmed();
    if (q != m_query) setQuery(q);
}

void AudiobooksState::textEdited(const QString& text) {
    if (text.trimmed().isEmpty() && !m_query.isEmpty()) setQuery(QString());
}

void AudiobooksState::retry() {
    if (!m_container) return;
    m_container->cell(audiobooksListProvider, m_query).invalidate();
    refresh();
}

void AudiobooksState::open(int index) {
    if (!m_container || index < 0 || index >= m_list.size()) return;
    runDetached(showAudiobookDetail(m_container, m_list.at(index)), u"audiobook page"_s);
}

AudiobookDetailState::AudiobookDetailState(state::Container* container, Audiobook book, QObject* parent)
    : QObject(parent), m_container(container), m_book(std::move(book)) {
    // One link for the page's life is enough, since the book does not change. The feed address is
    // read from m_book because the book parameter has already been moved from.
    if (m_container)
        connect(&m_container->cell(audiobookChaptersProvider, m_book.rssUrl), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
    refresh();
}

void AudiobookDetailState::refresh() {
    m_list.clear();
    m_status = u"loading"_s;
    if (m_container) {
        const auto& cell = m_container->read(audiobookChaptersProvider, m_book.rssUrl);
        m_status = listStatusOf(cell);
        if (const auto* list = cell.value()) m_list = *list;
    }
    std::vector<AudioItemRow> rows;
    for (int i = 0; i < m_list.size(); ++i) {
        const Chapter& c = m_list.at(i);
        rows.push_back({QString::number(i) + u'/' + c.audioUrl, c.title, QString(), QString(), i + 1});
    }
    m_chapters.setRows(std::move(rows));
    Q_EMIT changed();
}

void AudiobookDetailState::retry() {
    if (!m_container) return;
    m_container->cell(audiobookChaptersProvider, m_book.rssUrl).invalidate();
    refresh();
}

void AudiobookDetailState::play(int index) {
    if (!m_container || index < 0 || index >= m_list.size()) return;
    AudioPlayerSetup setup{.kind = player::AudioSession::Kind::File,
                           .look = u"audiobook"_s,
                           .title = m_book.title,
                           .subtitle = QString(),
                           .artUrl = QString(),
                           .nowPlayingLabel = u"📖 "_s + m_book.title,
                           .tracks = {},
                           .startIndex = index};
    // The whole book goes to the player, not just the chosen chapter: picking the third row of ten
    // sends ten tracks with startIndex 2, so the tracks must keep the order of m_list.
    for (const Chapter& c : std::as_const(m_list)) setup.tracks.append({c.title, c.audioUrl});
    runDetached(showAudioPlayer(m_container, std::move(setup)), u"audiobook player"_s);
}

QCoro::Task<> showAudiobooks(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    auto* page = new AudiobooksState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"AudiobooksScreen"_s,
                                     u"qrc:/audio/AudiobooksScreen.qml"_s,
                                     {{u"books"_s, QVariant::fromValue(page)}, {u"activity"_s, activity}}},
                                    u"AUDIOBOOKS"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::audio
