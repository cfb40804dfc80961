/*
 * Turns search results into plain values for a view: tab chips, row texts, and a body that holds
 * either rows or a panel. Nothing is kept between calls, and labels are translated as they are
 * built, so a caller has to build again when the language changes. One array of kinds sets the
 * order of chips and sections and links tabs to kinds: tab 0 covers all of them, tab n the entry
 * at n - 1.
 */
#include "features/search/SearchRows.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/TitleMatch.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tarvo::ui {

namespace {

using state::SearchKind;
using state::SearchResult;
using state::SearchResults;

QString searchTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// tabOfKind() counts from the enum value while tabKey() indexes this array, so the two agree only
// while each kind's value equals its position here. Series, at index 2, has tab 3.
constexpr std::array<SearchKind, 3> kSearchKinds{SearchKind::live, SearchKind::movie, SearchKind::series};

// The tab that shows one kind alone (tab 0 shows all of them).
int tabOfKind(SearchKind kind) { return int(kind) + 1; }

QString sectionKey(SearchKind kind) {
    switch (kind) {
    case SearchKind::live: return u"live"_s;
    case SearchKind::movie: return u"movies"_s;
    case SearchKind::series: return u"series"_s;
    }
    return {};
}

QString typeKey(SearchKind kind) {
    switch (kind) {
    case SearchKind::live: return u"live_channel"_s;
    case SearchKind::movie: return u"movie"_s;
    case SearchKind::series: return u"series"_s;
    }
    return {};
}

QString tabKey(int tab) { return tab == 0 ? u"all"_s : sectionKey(kSearchKinds[std::size_t(tab - 1)]); }

// Builds a row key from kind, playlist and id, so equal ids in two playlists stay apart. Kind 1,
// playlist "p" and id "7" give "1|p|7"; without a playlist it is "1||7". The leading number also
// keeps hits apart from the "header|" keys.
QString idOfHit(const SearchResult& hit) {
    const auto playlist = std::visit([](const auto& item) { return item.playlistId().value_or(QString()); },
                                     hit.source);
    return QString::number(int(hit.kind)) + u'|' + playlist + u'|' + hit.id;
}

} // namespace

std::vector<SearchTabChip> searchTabChips(const SearchResults* latest, bool inError, int shownTab) {
    std::vector<SearchTabChip> chips;
    // Stands in for missing results so the counts below need no null checks. It must outlive r,
    // which only refers to it.
    const SearchResults none;
    const SearchResults& r = latest ? *latest : none;
    chips.push_back({0, searchTr(tabKey(0)) + u' ' + state::searchCountLabel(r.total(), !r.capped.empty(), inError),
                     shownTab == 0});
    for (SearchKind kind : kSearchKinds) {
        const int tab = tabOfKind(kind);
        // A failed kind marks its own chip; the chip for all kinds shows a failure only for
        // inError.
        const QString count = state::searchCountLabel(r.of(kind).size(), r.capped.contains(kind),
                                                      inError || r.failed.contains(kind));
        chips.push_back({tab, searchTr(tabKey(tab)) + u' ' + count, shownTab == tab});
    }
    return chips;
}

QString searchRowTitle(const SearchResult& hit) {
    if (hit.kind == SearchKind::live) return hit.title;
    return displayTitle(hit.title);
}

QString searchMetaLine(const SearchResult& hit) {
    QStringList parts{searchTr(typeKey(hit.kind))};
    // A year made up only of spaces counts as missing, so no empty part ends up between two
    // separators.
    if (hit.year && !hit.year->trimmed().isEmpty()) parts.append(*hit.year);
    if (hit.rating && !hit.rating->isEmpty()) parts.append(u"★ "_s + *hit.rating);
    return parts.join(u" · "_s);
}

SearchPanel searchFailedPanel() { return {u"error_outline"_s, searchTr(u"search_failed"_s), searchTr(u"try_again"_s)}; }

SearchBody searchBodyOf(const SearchResults& results, const QString& query, int shownTab) {
    SearchBody body;
    // Nothing was found in any tab. A single failed kind is enough for the failure panel, since
    // "no results" could then be untrue.
    if (results.total() == 0) {
        if (results.failed.empty())
            body.panel = SearchPanel{u"search_off"_s, searchTr(u"no_results"_s) + u" · \""_s + query + u'"',
                                     searchTr(u"try_different_spelling"_s)};
        else body.panel = searchFailedPanel();
        return body;
    }
    bool first = true;
    for (SearchKind kind : kSearchKinds) {
        if (shownTab != 0 && shownTab != tabOfKind(kind)) continue;
        const auto& hits = results.of(kind);
        if (hits.isEmpty()) continue;
        body.rows.push_back({u"header|"_s + sectionKey(kind),
                             true,
                             int(kind),
                             searchTr(sectionKey(kind)),
                             state::searchCountLabel(hits.size(), results.capped.contains(kind), false),
                             {},
                             false});
        // Headers get an empty entry so that hits[i] belongs to rows[i]. Two channels and one film
        // on tab 0 give header, hit, hit, header, hit, with `first` set on row 1 alone.
        body.hits.emplace_back(std::nullopt);
        for (const SearchResult& hit : hits) {
            body.rows.push_back({idOfHit(hit), false, int(kind), searchRowTitle(hit), searchMetaLine(hit),
                                 hit.image.value_or(QString()), first});
            body.hits.emplace_back(hit);
            first = false;
        }
    }
    // Something was found, but not in the shown tab. A tab for one kind reports a failure only if
    // that kind failed: tab 3 looks up kSearchKinds[2].
    if (body.rows.empty()) {
        const bool failed = shownTab == 0 ? !results.failed.empty()
                                          : results.failed.contains(kSearchKinds[std::size_t(shownTab - 1)]);
        body.panel = failed ? searchFailedPanel()
                            : SearchPanel{u"search_off"_s, searchTr(u"nothing_in_tab"_s), searchTr(u"try_all_tab"_s)};
    }
    return body;
}

} // namespace tarvo::ui
