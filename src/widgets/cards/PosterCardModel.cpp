/*
 * Picks a poster address by trying sources in a fixed order and publishes it only when it differs
 * from the last one. Resolution runs again when an input changes, when the current lookups report
 * new answers, and when the lookups object itself is replaced.
 */
#include "widgets/cards/PosterCardModel.h"

#include "data/domain/TitleMatch.h"
#include "widgets/badges/Rating.h"

namespace tarvo::ui {

namespace {

bool present(const std::optional<QString>& v) { return v && !v->isEmpty(); }

} // namespace

PosterCardModel::PosterCardModel(QObject* parent) : QObject(parent) {
    connect(&PosterLookups::installNotifier(), &PosterLookups::replaced, this, &PosterCardModel::reresolve);
    listenTo(PosterLookups::instance());
}

void PosterCardModel::listenTo(PosterLookups& lookups) {
    if (m_listening == &lookups) return;
    // Dropping the old connection keeps replaced lookups from triggering this card. If they are
    // already destroyed the pointer is null, and Qt has removed the connection itself.
    if (m_listening) disconnect(m_listening, &PosterLookups::changed, this, nullptr);
    m_listening = &lookups;
    connect(&lookups, &PosterLookups::changed, this, &PosterCardModel::reresolve);
}

QString PosterCardModel::resolve(PosterLookups& lookups, const QString& posterUrl, const QString& fallbackId,
                                 bool isSeries, const QString& shareTitle, bool adult, const QString& title) {
    using L = PosterLookups::Lookup;
    if (!posterUrl.isEmpty()) return posterUrl;
    const bool shared = !shareTitle.isEmpty();
    if (!fallbackId.isEmpty()) {
        // A shared item asks only the share lookup, with its share title, and not the movie or
        // series fallback.
        const PosterLookups::Query q =
            shared ? PosterLookups::Query{L::Share, fallbackId, shareTitle, isSeries}
                   : PosterLookups::Query{isSeries ? L::SeriesFallback : L::MovieFallback, fallbackId, {}, isSeries};
        // An empty answer counts as none, so resolution goes on to the title lookups.
        if (const auto found = lookups.current(q); present(found)) return *found;
    }
    // Title matches could show a stranger's picture on an adult item or on what a friend sent.
    if (adult || shared || title.isEmpty()) return {};
    const auto byTitle = lookups.current(
        {isSeries ? L::CatalogSeriesByTitle : L::CatalogMovieByTitle, {}, title, isSeries});
    // Asked only when the catalog has given no poster, because a query may start a look-up.
    if (present(byTitle)) return *byTitle;
    const auto external = lookups.current({L::External, {}, title, isSeries});
    return present(external) ? *external : QString();
}

void PosterCardModel::reresolve() {
    PosterLookups& lookups = PosterLookups::instance();
    // Done before resolving, so that later answers from newly installed lookups reach this card.
    listenTo(lookups);
    const QString next = resolve(lookups, m_posterUrl, m_fallbackId, m_isSeries, m_shareTitle, m_adult, m_title);
    if (next == m_address) return;
    m_address = next;
    Q_EMIT addressChanged();
}

// A shown title is used as it stands; only the plain title goes through displayTitle.
QString PosterCardModel::titleText() const { return m_shownTitle.isEmpty() ? displayTitle(m_title) : m_shownTitle; }

bool PosterCardModel::showsRating() const {
    return hasRealRating(m_rating.isEmpty() ? std::nullopt : std::optional<QString>(m_rating));
}

// An id made only of spaces counts as no playlist.
bool PosterCardModel::showsPlaylistMark() const { return m_showPlaylistMark && !m_playlistId.trimmed().isEmpty(); }

} // namespace tarvo::ui
