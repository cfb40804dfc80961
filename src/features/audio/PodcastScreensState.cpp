/*
 * Drives the podcast search page and the page of one podcast, from a term to a playing episode. A
 * topic chip or a submitted text sets m_term, which picks the search cell to watch; the cell's
 * changes lead through m_refreshLater to refresh(), which rebuilds chips, list and rows and emits
 * changed. open() starts the detail page, which treats the feed's episodes in the same way, and
 * play() hands one episode to the player. Indexes from QML refer to the current m_list, so it is
 * refilled together with the rows.
 */
#include "features/audio/PodcastScreensState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "features/audio/AudioPlayerState.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

namespace {

QCoro::Task<> showPodcastDetail(QPointer<state::Container> container, Podcast podcast) {
    if (!container) co_return;
    auto* page = new PodcastDetailState(container, std::move(podcast));
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"PodcastDetailScreen"_s,
                                     u"qrc:/audio/PodcastDetailScreen.qml"_s,
                                     {{u"detail"_s, QVariant::fromValue(page)}}},
                                    u"PODCAST"_s, page);
    co_await std::move(showing);
}

} // namespace

// Each pair is a translation key and the search term sent as it stands, so the search does not
// change with the interface language. The list must not be empty, as the constructor opens on its
// first topic.
const QList<std::pair<QString, QString>>& podcastTopics() {
    static const QList<std::pair<QString, QString>> topics{{u"podcasts_news"_s, u"News"_s},
                                                           {u"podcasts_comedy"_s, u"Comedy"_s},
                                                           {u"podcasts_sport"_s, u"Sport"_s},
                                                           {u"podcasts_technology"_s, u"Technology"_s},
                                                           {u"podcasts_business"_s, u"Business"_s}};
    return topics;
}

PodcastsState::PodcastsState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    // The topic chips' labels follow the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            [this] { m_refreshLater.request(); });
    setTerm(podcastTopics().first().second);
}

void PodcastsState::setTerm(const QString& term) {
    m_term = term;
    // Without this, each setTerm() would leave the earlier cell connected too, and its changes
    // would ask for needless refreshes.
    if (m_link) disconnect(m_link);
    if (m_container)
        m_link = connect(&m_container->cell(podcastSearchProvider, m_term), &state::CellBase::changed, this,
                         [this] { m_refreshLater.request(); });
    refresh();
}

void PodcastsState::refresh() {
    std::vector<AudioChipRow> topics;
    // Labels are translated at each refresh, which is how a language change reaches them. The chip
    // is marked by exact comparison, so a typed "Comedy" marks it and "comedy" marks none.
    for (const auto& [label, term] : podcastTopics()) topics.push_back({term, i18n::trKey(label), term == m_term});
    m_topics.setRows(std::move(topics));
    m_list.clear();
    m_status = u"loading"_s;
    if (m_container) {
        const auto& cell = m_container->read(podcastSearchProvider, m_term);
        m_status = listStatusOf(cell);
        if (const auto* list = cell.value()) m_list = *list;
    }
    std::vector<AudioItemRow> rows;
    for (int i = 0; i < m_list.size(); ++i) {
        const Podcast& p = m_list.at(i);
        // The position in front keeps the keys apart when two results share a feed: "0/" and "1/"
        // followed by the same address.
        rows.push_back({QString::number(i) + u'/' + p.feedUrl, p.title, p.author, p.artworkUrl, 0});
    }
    m_podcasts.setRows(std::move(rows));
    Q_EMIT changed();
}

void PodcastsState::submit(const QString& text) {
    const QString term = text.trimmed();
    // Blank text is ignored and the current results stay, since an empty term has no catalogue to
    // fall back on.
    if (term.isEmpty() || term == m_term) return;
    setTerm(term);
}

void PodcastsState::selectTopic(int index) {
    if (index < 0 || index >= podcastTopics().size()) return;
    // Choosing the current topic again is not filtered out; it links to the same cell and rebuilds
    // the rows.
    setTerm(podcastTopics().at(index).second);
}

void PodcastsState::retry() {
    if (!m_container) return;
    // refresh() follows directly, so the page shows the cell's state without waiting for its
    // changed signal.
    m_container->cell(podcastSearchProvider, m_term).invalidate();
    refresh();
}

void PodcastsState::open(int index) {
    if (!m_container || index < 0 || index >= m_list.size()) return;
    runDetached(showPodcastDetail(m_container, m_list.at(index)), u"podcast page"_s);
}

PodcastDetailState::PodcastDetailState(state::Container* container, Podcast podcast, QObject* parent)
    : QObject(parent), m_container(container), m_podcast(std::move(podcast)) {
    // The link is made before refresh() first reads the cell, so a change arriving after that read
    // is not missed.
    if (m_container)
        connect(&m_container->cell(podcastEpisodesProvider, m_podcast.feedUrl), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
    refresh();
}

void PodcastDetailState::refresh() {
    m_list.clear();
    m_status = u"loading"_s;
    if (m_container) {
        const auto& cell = m_container->read(podcastEpisodesProvider, m_podcast.feedUrl);
        m_status = listStatusOf(cell);
        if (const auto* list = cell.value()) m_list = *list;
    }
    std::vector<AudioItemRow> rows;
    for (int i = 0; i < m_list.size(); ++i) {
        const Episode& e = m_list.at(i);
        rows.push_back({QString::number(i) + u'/' + e.audioUrl, e.title, e.meta(), e.imageUrl, i + 1});
    }
    m_episodes.setRows(std::move(rows));
    Q_EMIT changed();
}

void PodcastDetailState::retry() {
    if (!m_container) return;
    m_container->cell(podcastEpisodesProvider, m_podcast.feedUrl).invalidate();
    refresh();
}

void PodcastDetailState::play(int index) {
    if (!m_container || index < 0 || index >= m_list.size()) return;
    const Episode& e = m_list.at(index);
    // A single track is sent, unlike the audiobook's whole list, so startIndex keeps its default.
    // An episode without an image of its own takes the podcast's artwork.
    AudioPlayerSetup setup{.kind = player::AudioSession::Kind::File,
                           .look = u"podcast"_s,
                           .title = e.title,
                           .subtitle = m_podcast.title,
                           .artUrl = e.imageUrl.isEmpty() ? m_podcast.artworkUrl : e.imageUrl,
                           .nowPlayingLabel = u"🎧 "_s + e.title,
                           .tracks = {{e.title, e.audioUrl}}};
    runDetached(showAudioPlayer(m_container, std::move(setup)), u"podcast player"_s);
}

QCoro::Task<> showPodcasts(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    auto* page = new PodcastsState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"PodcastsScreen"_s,
                                     u"qrc:/audio/PodcastsScreen.qml"_s,
                                     {{u"podcasts"_s, QVariant::fromValue(page)}, {u"activity"_s, activity}}},
                                    u"PODCASTS"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::audio
