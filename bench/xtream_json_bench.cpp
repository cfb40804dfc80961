// Xtream film list: a generated get_vod_streams answer of 150,000 films (about 62 MB), or the
// file given with --input, decoded into Movie values the way the program reads a list answer
// (walked item by item, each item decoded on its own); the same bytes as one whole simdjson tree
// and through QJsonDocument for comparison.

#include "BenchCommon.h"

#include "core/utils/MemoryRelease.h"

#include "data/models/ListStreamDecoder.h"
#include "data/models/Movie.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <malloc.h>

using namespace tarvo;

namespace {

QByteArray g_input;
bool g_generated = false;

QByteArray generateVodStreams(int films) {
    static const char* const titles[] = {"The Long Night", "Blue Harbour",    "Silent Orbit",   "Last Train Home",
                                         "Paper Kings",    "Northern Lights", "The Glass Road", "Ember"};
    static const char* const tags[] = {"EN - ", "FR - ", "NF - ", "4K-NF - ", "", "DE - "};
    static const char* const exts[] = {"mkv", "mp4", "avi", "ts"};
    QByteArray out;
    // Read answers keep a little room past their end for the reader (see readReplyBody).
    out.reserve(qsizetype(films) * 420 + 64);
    out += '[';
    char buf[1024];
    for (int i = 0; i < films; ++i) {
        const int year = 1970 + i % 55;
        // Providers mix types freely: numbers as text, ratings as reals or text, empty texts.
        const int n = std::snprintf(
            buf, sizeof buf,
            "%s{\"num\":%d,\"name\":\"%s%s %d (%d)\",\"title\":\"%s%s %d\",\"year\":\"%d\","
            "\"stream_type\":\"movie\",\"stream_id\":%d,"
            "\"stream_icon\":\"https://image.example.org/t/p/w600_and_h900_bestv2/%08x%08x.jpg\","
            "\"rating\":%s,\"rating_5based\":%.1f,\"added\":\"%d\",\"is_adult\":%s,\"category_id\":\"%d\","
            "\"category_ids\":[%d],\"container_extension\":\"%s\",\"custom_sid\":null,\"direct_source\":\"\","
            "\"tmdb\":\"%d\",\"trailer\":\"\"}",
            i ? "," : "", i + 1, tags[i % 6], titles[i % 8], i, year, tags[i % 6], titles[i % 8], i, year, 100000 + i,
            unsigned(i) * 2654435761u, unsigned(i) ^ 0x5bd1e995u, (i % 3 == 0) ? "\"7.4\"" : (i % 3 == 1 ? "6.1" : "8"),
            (i % 10) / 2.0, 1600000000 + i * 60, (i % 50 == 0) ? "\"1\"" : "0", 10 + i % 90, 10 + i % 90, exts[i % 4],
            10000 + i);
        out.append(buf, n);
    }
    out += ']';
    return out;
}

QList<Movie> decodeStreamed(const QByteArray& bytes) {
    return json::parseListStreamed(bytes, [](simdjson::dom::object item) { return Movie::fromStream(item); });
}

// The answer as a reply hands it over: in 64 KiB pieces, each decoded and dropped as it comes.
constexpr qsizetype kPiece = 64 * 1024;

template <class NextPiece>
QList<Movie> decodeInPieces(NextPiece next) {
    json::ListStreamDecoder decoder([](simdjson::dom::object item) { return Movie::fromStream(item); });
    for (QByteArray piece = next(); !piece.isEmpty(); piece = next()) decoder.feed(piece);
    decoder.finish();
    return decoder.takeItems();
}

QList<Movie> decodeInPieces(const QByteArray& bytes) {
    qsizetype at = 0;
    return decodeInPieces([&] {
        const QByteArray piece = bytes.mid(at, kPiece);
        at += piece.size();
        return piece;
    });
}

QList<Movie> decodeWholeTree(const QByteArray& bytes) {
    // A decoding worker keeps its parser, so its buffers are allocated once, not per answer.
    thread_local simdjson::dom::parser parser;
    const auto doc = parser.parse(bytes.constData(), size_t(bytes.size()));
    return json::parseList(doc, [](simdjson::dom::object item) { return Movie::fromStream(item); });
}

// The same fields through Qt's own JSON, with the same tolerant rules written for QJsonValue.
std::optional<QString> qString(const QJsonValue& v) {
    if (v.isString()) {
        QString t = v.toString().trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}
std::optional<qint64> qInt(const QJsonValue& v) {
    if (v.isDouble() && std::isfinite(v.toDouble())) return qint64(v.toDouble());
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return qint64(d);
    }
    return std::nullopt;
}
std::optional<double> qDouble(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}
std::optional<QString> qFirst(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        if (auto s = qString(o.value(QLatin1String(k)))) return s;
    }
    return std::nullopt;
}

QList<Movie> decodeWithQJsonDocument(const QByteArray& bytes) {
    const QJsonArray list = QJsonDocument::fromJson(bytes).array();
    QList<Movie> out;
    out.reserve(list.size());
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        Movie::Data d;
        d.streamId = qString(o.value(QLatin1String("stream_id"))).value_or(QString());
        d.name = qString(o.value(QLatin1String("name"))).value_or(QStringLiteral("Unknown"));
        d.poster = qFirst(o, {"stream_icon", "movie_image", "cover_big", "cover"});
        d.rating = qDouble(o.value(QLatin1String("rating")));
        d.year = qString(o.value(QLatin1String("year")));
        d.categoryId = qString(o.value(QLatin1String("category_id")));
        d.containerExtension = qString(o.value(QLatin1String("container_extension")));
        d.added = qInt(o.value(QLatin1String("added")));
        d.tmdbId = qInt(o.value(QLatin1String("tmdb")));
        d.trailer = qFirst(o, {"trailer", "youtube_trailer"});
        d.streamUrl = qString(o.value(QLatin1String("stream_url")));
        d.playlistId = qString(o.value(QLatin1String("playlist_id")));
        out.append(Movie(std::move(d)));
    }
    return out;
}

void BM_StreamedToMovies(benchmark::State& state) {
    bench::measureList(state, g_input, "films", [](const QByteArray& in) { return decodeStreamed(in); });
}
BENCHMARK(BM_StreamedToMovies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WholeTreeToMovies(benchmark::State& state) {
    bench::measureList(state, g_input, "films", [](const QByteArray& in) { return decodeWholeTree(in); });
}
BENCHMARK(BM_WholeTreeToMovies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QJsonDocumentToMovies(benchmark::State& state) {
    for (auto _ : state) {
        const QList<Movie> movies = decodeWithQJsonDocument(g_input);
        benchmark::DoNotOptimize(movies.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * g_input.size());
}
BENCHMARK(BM_QJsonDocumentToMovies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <class F>
double bestOfMs(int runs, F&& f) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(f());
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The first decode in a fresh process: its time (buffers and list memory touched for the first
// time) and the peak resident memory above the process before the answer existed, while the
// answer and every Movie are held. The same for the whole-tree decode, for comparison.
long g_startKb = 0;

template <class Decode>
void printCold(const char* how, Decode decode) {
    const long heldKb = bench::rssKb();
    bench::PeakRss peak;
    QElapsedTimer t;
    t.start();
    QList<Movie> movies = decode(g_input);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double peakMb = peak.stopMb() - double(g_startKb) / 1024.0;
    const double listMb = double(bench::rssKb() - heldKb) / 1024.0;
    const double fileMb = bench::mb(double(g_input.size()));
    std::printf("xtream %s, %s: %.1f MB, %lld films; first decode %.1f ms; peak %.1f MB above the process before "
                "the answer = %.2fx the answer (held after it %.1f MB; Movie %zu bytes + its texts)\n",
                g_generated ? "generated" : "input", how, fileMb, static_cast<long long>(movies.size()), ms, peakMb,
                peakMb / fileMb, listMb, sizeof(Movie));
    std::fflush(stdout);
    movies = {};
    malloc_trim(0);
}

// The same first decode with the answer never whole in memory: it is put in a file and dropped,
// and the decoder gets it in 64 KiB pieces read from there, each freed once fed.
void printColdInPieces() {
    QTemporaryFile file;
    if (!file.open() || file.write(g_input) != g_input.size() || !file.seek(0)) {
        std::printf("xtream in pieces: no temporary file\n");
        return;
    }
    const double fileMb = bench::mb(double(g_input.size()));
    g_input = QByteArray();
    malloc_trim(0);
    const long heldKb = bench::rssKb();
    bench::PeakRss peak;
    QElapsedTimer t;
    t.start();
    QList<Movie> movies = decodeInPieces([&file] { return file.read(kPiece); });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double peakMb = peak.stopMb() - double(g_startKb) / 1024.0;
    const double listMb = double(bench::rssKb() - heldKb) / 1024.0;
    std::printf("xtream %s, in 64 KiB pieces as it arrives: %.1f MB, %lld films; first decode %.1f ms; peak %.1f MB "
                "above the process before the answer = %.2fx the answer (held after it %.1f MB)\n",
                g_generated ? "generated" : "input", fileMb, static_cast<long long>(movies.size()), ms, peakMb,
                peakMb / fileMb, listMb);
    std::fflush(stdout);
    movies = {};
    malloc_trim(0);
    file.seek(0);
    g_input = file.readAll();
}

void printColdFigures() {
    // First, in the fresh process as the program meets it: each later line also carries what the
    // one before left scattered in the allocator (about 10 MB).
    printColdInPieces();
    printCold("item by item", decodeStreamed);
    printCold("whole tree", decodeWholeTree);
}

void printWarmFigures() {
    qsizetype films = 0;
    const double simd = bestOfMs(5, [&] {
        const auto movies = decodeStreamed(g_input);
        films = movies.size();
        return movies.size();
    });
    const double tree = bestOfMs(5, [&] { return decodeWholeTree(g_input).size(); });
    const double pieces = bestOfMs(5, [&] { return decodeInPieces(g_input).size(); });
    const double qjson = bestOfMs(3, [&] { return decodeWithQJsonDocument(g_input).size(); });
    const double fileMb = bench::mb(double(g_input.size()));
    std::printf("xtream warm, best of runs: item by item %.1f ms (%.0f films/s, %.1f MB/s); whole tree %.1f ms; "
                "in 64 KiB pieces %.1f ms; QJsonDocument %.1f ms; QJsonDocument/item by item = %.1fx\n",
                simd, double(films) / (simd / 1000.0), fileMb / (simd / 1000.0), tree, pieces, qjson, qjson / simd);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    tuneAllocator();
    g_startKb = bench::rssKb();
    return bench::runWithInput(
        argc, argv, g_input, g_generated, [] { return generateVodStreams(150'000); }, [] { printColdFigures(); },
        [] { printWarmFigures(); });
}
