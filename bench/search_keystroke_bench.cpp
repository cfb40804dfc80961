// Global search over a complete index of 300,000 rows of one playlist (100,000 channels, 150,000
// films, 50,000 series) in a database file: the time from a new search text (what the screen sets
// once its 300 ms debounce has passed) to the results cell holding the hits. Adult content is
// hidden, as for a profile that has not unlocked it.
// First a word typed letter by letter (one line per keystroke), then every query shape (one
// letter, two letters common or absent, a common trigram, a bracketed year, a text with a blank,
// a rare word, a brand name, texts with LIKE and full-text punctuation, non-Latin letters) asked
// 21 times in turn, with the median and the 95th percentile of each shape against the 50 ms goal.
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
#include <cmath>
#include <cstdio>
#include <map>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kChannels = 100'000;
constexpr int kFilms = 150'000;
constexpr int kSeries = 50'000;
const QString kPlaylist = u"big"_s;

// Names shaped like a provider's: a country or language and brand tag, "The" before a quarter of
// the titles, two words of a small vocabulary, a number, a bracketed year on two films and series
// in three, a quality on the channels. Short texts match many rows, longer ones few; now and then
// a rare word, Cyrillic or Japanese letters.
const QStringList kWords{u"news"_s,  u"sport"_s, u"movie"_s, u"kids"_s,  u"drama"_s, u"music"_s,
                         u"world"_s, u"crime"_s, u"space"_s, u"night"_s, u"gold"_s,  u"action"_s,
                         u"love"_s,  u"war"_s,   u"star"_s,  u"city"_s,  u"dark"_s,  u"blue"_s,
                         u"black"_s, u"last"_s,  u"lost"_s,  u"king"_s,  u"girl"_s,  u"house"_s};
const QStringList kTags{u"EN"_s,  u"FR"_s, u"DE"_s,    u"IT"_s, u"ES"_s, u"NF"_s,
                        u"AMZ"_s, u"D+"_s, u"4K-NF"_s, u"TR"_s, u"AR"_s, u"PL"_s};
const QStringList kCountries{u"UK"_s, u"US"_s, u"FR"_s, u"DE"_s, u"IT"_s, u"ES"_s, u"AR"_s, u"TR"_s, u"NL"_s, u"PL"_s};
const QStringList kQualities{u"HD"_s, u"FHD"_s, u"4K"_s, QString()};

QString wordsFor(int i) {
    return kWords[i % kWords.size()] + u' ' + kWords[(i / kWords.size()) % kWords.size()] + u' ' + QString::number(i);
}

QString rareTail(int i) {
    if (i % 3000 == 7) return u" Matrix"_s;
    if (i % 700 == 5) return u" 日本"_s;
    if (i % 500 == 3) return u" Новости"_s;
    return {};
}

QString channelName(int i) {
    QString name = kCountries[(i / 7) % kCountries.size()] + u": "_s + wordsFor(i);
    const QString& quality = kQualities[i % kQualities.size()];
    if (!quality.isEmpty()) name += u' ' + quality;
    return name + rareTail(i);
}

QString titleName(int i) {
    QString name = kTags[(i / 5) % kTags.size()] + u" - "_s + (i % 4 == 0 ? u"The "_s : QString()) + wordsFor(i);
    if (i % 3 != 0) name += u" ("_s + QString::number(1970 + (i * 7) % 55) + u')';
    return name + rareTail(i);
}

std::vector<db::SearchIndexRow> indexRows() {
    std::vector<db::SearchIndexRow> rows;
    rows.reserve(kChannels + kFilms + kSeries);
    for (int i = 0; i < kChannels; ++i) {
        LiveChannel::Data d;
        d.streamId = QString::number(i);
        d.name = channelName(i);
        d.categoryId = QString::number(i % 40);
        if (auto row = search::indexRowOf(kPlaylist, LiveChannel(d))) rows.push_back(*row);
    }
    for (int i = 0; i < kFilms; ++i) {
        Movie::Data d;
        d.streamId = QString::number(i);
        d.name = titleName(i);
        d.categoryId = QString::number(100 + i % 40);
        d.rating = (i % 90) / 10.0;
        if (auto row = search::indexRowOf(kPlaylist, Movie(d))) rows.push_back(*row);
    }
    for (int i = 0; i < kSeries; ++i) {
        Series::Data d;
        d.seriesId = QString::number(i);
        d.name = titleName(kFilms + i);
        d.categoryId = QString::number(200 + i % 20);
        if (auto row = search::indexRowOf(kPlaylist, Series(d))) rows.push_back(*row);
    }
    return rows;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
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

    // One search: the time until the results cell holds its hits, or a negative time when it
    // never settled.
    const auto search = [&](const QString& text) -> double {
        QElapsedTimer t;
        t.start();
        c.set(searchQueryProvider, text.trimmed());
        if (!settle(c, 60'000)) {
            std::printf("search_keystroke: \"%s\" did not settle within 60 s\n", qPrintable(text));
            return -1;
        }
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };
    const auto hitsLine = [&]() {
        const auto* results = c.read(searchResultsProvider).value();
        if (!results) return QString(u"no result"_s);
        return u"%1 hits (%2 live, %3 films, %4 series)"_s.arg(results->total())
            .arg(results->live.size())
            .arg(results->movies.size())
            .arg(results->series.size());
    };

    const QStringList typed{u"m"_s, u"ma"_s, u"mat"_s, u"matr"_s, u"matri"_s, u"matrix"_s,
                            u"n"_s, u"ne"_s, u"new"_s, u"news"_s, u"news "_s, u"news w"_s};
    double total = 0, worst = 0;
    for (const QString& text : typed) {
        const double ms = search(text);
        if (ms < 0) return 1;
        std::printf("search_keystroke: \"%s\" -> %s in %.1f ms\n", qPrintable(text), qPrintable(hitsLine()), ms);
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("search_keystroke: %lld keystrokes over %d index rows: mean %.1f ms, worst %.1f ms (goal < 50 ms)\n",
                static_cast<long long>(typed.size()), kChannels + kFilms + kSeries, total / typed.size(), worst);

    // Every shape in turn, so no text is asked twice in a row (the cell would keep its value).
    const std::vector<std::pair<const char*, QString>> shapes{
        {"one letter", u"m"_s},
        {"two letters, common", u"ma"_s},
        {"two letters, in no name", u"qz"_s},
        {"two non-Latin letters", u"日本"_s},
        {"common trigram", u"the"_s},
        {"bracketed year", u"(2020)"_s},
        {"blank between letters", u"a b"_s},
        {"two words", u"news w"_s},
        {"rare word", u"matrix"_s},
        {"brand name", u"netf"_s},
        {"LIKE wildcards", u"100%_"_s},
        {"full-text syntax", u"\"the\" OR -x*"_s},
        {"non-Latin word", u"новости"_s},
    };
    constexpr int kRounds = 21;
    std::map<size_t, std::vector<double>> times;
    std::map<size_t, QString> hits;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            const double ms = search(shapes[i].second);
            if (ms < 0) return 1;
            times[i].push_back(ms);
            if (round == 0) hits[i] = hitsLine();
        }
    }
    double worstP95 = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const double p95 = percentile(times[i], 0.95);
        worstP95 = std::max(worstP95, p95);
        std::printf("search_keystroke: shape %-24s \"%s\" -> %s: p50 %.1f ms, p95 %.1f ms\n", shapes[i].first,
                    qPrintable(shapes[i].second), qPrintable(hits[i]), percentile(times[i], 0.5), p95);
    }
    std::printf("search_keystroke: %lld shapes x %d rounds over %d index rows: worst p95 %.1f ms (goal < 50 ms)\n",
                static_cast<long long>(shapes.size()), kRounds, kChannels + kFilms + kSeries, worstP95);
    return 0;
}
