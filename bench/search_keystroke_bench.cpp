// Global search over a complete index of 300,000 rows of one playlist (100,000 channels, 150,000
// films, 50,000 series) in a database file: the time from a new search text (what the screen sets
// once its 300 ms debounce has passed) to the results cell holding the hits, for each keystroke of
// a word typed letter by letter. Adult content is hidden, as for a profile that has not unlocked it.
// Prints one line per keystroke and a summary.
#include "fakes/FakeContentRepository.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/prefs/PrefHolders.h"
#include "state/search/GlobalSearch.h"
#include "state/search/SearchIndexCells.h"

#include "data/search/SearchIndexBuilder.h"
#include "data/search/SearchSummary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kChannels = 100'000;
constexpr int kFilms = 150'000;
constexpr int kSeries = 50'000;
const QString kPlaylist = u"big"_s;

// Names from a small vocabulary so that short texts match many rows and longer ones few.
const QStringList kWords{u"news"_s,  u"sport"_s, u"movie"_s, u"kids"_s,  u"drama"_s, u"music"_s,
                         u"world"_s, u"crime"_s, u"space"_s, u"night"_s, u"gold"_s,  u"action"_s};

QString nameFor(const char* prefix, int i) {
    QString name = QString::fromLatin1(prefix) + u' ' + kWords[i % kWords.size()] + u' ' +
                   kWords[(i / kWords.size()) % kWords.size()] + u' ' + QString::number(i);
    if (i % 3000 == 7) name += u" Matrix"_s; // a rare word
    return name;
}

std::vector<db::SearchIndexRow> indexRows() {
    std::vector<db::SearchIndexRow> rows;
    rows.reserve(kChannels + kFilms + kSeries);
    for (int i = 0; i < kChannels; ++i) {
        LiveChannel::Data d;
        d.streamId = QString::number(i);
        d.name = nameFor("Channel", i);
        d.categoryId = QString::number(i % 40);
        if (auto row = search::indexRowOf(kPlaylist, LiveChannel(d))) rows.push_back(*row);
    }
    for (int i = 0; i < kFilms; ++i) {
        Movie::Data d;
        d.streamId = QString::number(i);
        d.name = nameFor("Film", i);
        d.categoryId = QString::number(100 + i % 40);
        d.rating = (i % 90) / 10.0;
        if (auto row = search::indexRowOf(kPlaylist, Movie(d))) rows.push_back(*row);
    }
    for (int i = 0; i < kSeries; ++i) {
        Series::Data d;
        d.seriesId = QString::number(i);
        d.name = nameFor("Series", i);
        d.categoryId = QString::number(200 + i % 20);
        if (auto row = search::indexRowOf(kPlaylist, Series(d))) rows.push_back(*row);
    }
    return rows;
}

bool settle(Container& c, qint64 limitMs) {
    QElapsedTimer t;
    t.start();
    while (c.read(searchResultsProvider).isLoading()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto prefs = Preferences::inMemory();
    Container c;
    c.overrideValue(preferencesProvider, prefs.get());
    const QString path = dir.filePath(u"tarvotv.sqlite"_s);
    c.overrideWith(appDatabaseProvider, [path](Ref& ref) { return openAppDatabase(ref, {path}); });
    db::Playlist playlist;
    playlist.id = kPlaylist;
    playlist.name = u"Big"_s;
    playlist.type = u"xtream"_s;
    playlist.isActive = true;
    c.overrideWith(playlistsProvider,
                   [playlist](Ref&, StreamSink<std::vector<db::Playlist>> sink) { sink.push({playlist}); });
    db::Profile profile;
    profile.id = u"grown"_s;
    c.overrideWith(currentProfileProvider, [profile](Ref&) {
        return AsyncValue<std::optional<db::Profile>>::ofData(std::optional<db::Profile>(profile));
    });
    auto repo = std::make_shared<test::FakeContentRepository>();
    repo->live = {Category(u"39"_s, u"XXX"_s)};
    c.overrideWith(contentRepoForActivePlaylistProvider,
                   [repo](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                       std::shared_ptr<ContentRepository> out = repo;
                       co_return out;
                   });
    c.overrideValue(searchIndexMaintainerProvider, std::shared_ptr<SearchIndexMaintainer>{});

    auto database = c.read(appDatabaseProvider);
    QElapsedTimer fill;
    fill.start();
    QCoro::waitFor(database->searchIndexInsert(indexRows()));
    (void)QCoro::waitFor(database->putCache(search::verKey(kPlaylist), u"2"_s));
    (void)QCoro::waitFor(database->putCache(search::fullKey(kPlaylist), u"1"_s));
    std::printf("search_keystroke: index of %d rows written in %lld ms\n", kChannels + kFilms + kSeries,
                static_cast<long long>(fill.elapsed()));

    // Warm the page cache and the cells once, as the first search of a session does.
    c.set(searchQueryProvider, u"warm"_s);
    settle(c, 60'000);

    const QStringList typed{u"m"_s, u"ma"_s, u"mat"_s, u"matr"_s, u"matri"_s, u"matrix"_s,
                            u"n"_s, u"ne"_s, u"new"_s, u"news"_s, u"news "_s, u"news w"_s};
    double total = 0, worst = 0;
    for (const QString& text : typed) {
        QElapsedTimer t;
        t.start();
        c.set(searchQueryProvider, text.trimmed());
        if (!settle(c, 60'000)) {
            std::printf("search_keystroke: \"%s\" did not settle within 60 s\n", qPrintable(text));
            return 1;
        }
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        const auto* results = c.read(searchResultsProvider).value();
        std::printf("search_keystroke: \"%s\" -> %lld hits (%lld live, %lld films, %lld series) in %.1f ms\n",
                    qPrintable(text), results ? static_cast<long long>(results->total()) : -1LL,
                    results ? static_cast<long long>(results->live.size()) : -1LL,
                    results ? static_cast<long long>(results->movies.size()) : -1LL,
                    results ? static_cast<long long>(results->series.size()) : -1LL, ms);
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("search_keystroke: %lld keystrokes over %d index rows: mean %.1f ms, worst %.1f ms (goal < 50 ms)\n",
                static_cast<long long>(typed.size()), kChannels + kFilms + kSeries, total / typed.size(), worst);
    return 0;
}
