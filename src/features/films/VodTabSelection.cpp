#include "features/films/VodTabSelection.h"

#include "features/films/VodTabSections.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui {

QString VodTabSelection::keyOf(const state::VodContinueEntry& entry) const { return vodSelectionKey(entry, m_series); }

void VodTabSelection::toggleMode() {
    m_active = !m_active;
    if (!m_active) m_picks.clear();
}

void VodTabSelection::exit() {
    m_active = false;
    m_picks.clear();
}

void VodTabSelection::toggle(const state::VodContinueEntry& entry) {
    const QString key = keyOf(entry);
    if (!m_picks.remove(key)) m_picks.insert(key);
}

QList<state::VodContinueEntry> VodTabSelection::picked(const QList<state::VodContinueEntry>& entries) const {
    QList<state::VodContinueEntry> out;
    for (const auto& e : entries)
        if (m_picks.contains(keyOf(e))) out.push_back(e);
    return out;
}

void VodTabSelection::finish(bool failed) {
    m_busy = false;
    if (failed) return;
    m_picks.clear();
    m_active = false;
}

std::optional<FavouriteItem> VodTabSelection::favouriteOf(const state::VodContinueEntry& e,
                                                          const QString& contentType) const {
    FavouriteItem item;
    item.contentType = contentType;
    if (m_series) {
        if (!e.series || e.series->playlistId().value_or(QString()).isEmpty()) return std::nullopt;
        item.contentId = e.series->seriesId();
        item.playlistId = *e.series->playlistId();
        item.title = e.series->name();
        item.imageUrl = e.series->cover();
        item.year = e.series->year();
        item.categoryId = e.series->categoryId();
    } else {
        if (!e.movie || e.movie->playlistId().value_or(QString()).isEmpty()) return std::nullopt;
        item.contentId = e.movie->streamId();
        item.playlistId = *e.movie->playlistId();
        item.title = e.movie->name();
        item.imageUrl = e.movie->poster();
        item.year = e.movie->year();
        item.containerExt = e.movie->containerExtension();
        item.categoryId = e.movie->categoryId();
    }
    return item;
}

std::optional<HistoryRemoval> VodTabSelection::removalOf(const state::VodContinueEntry& e) const {
    if (m_series) {
        if (!e.series) return std::nullopt;
        return HistoryRemoval{u"series"_s, e.series->seriesId(), e.series->playlistId().value_or(QString()),
                              e.series->seriesId()};
    }
    if (!e.movie) return std::nullopt;
    return HistoryRemoval{u"movie"_s, e.movie->streamId(), e.movie->playlistId().value_or(QString()), std::nullopt};
}

} // namespace tarvo::ui
