// Memory of reading one big series-detail answer (get_series_info), generated here: 100 MB of
// episodes with plots of mixed length. Each road reads the same bytes into a Series; the figure is
// the process's peak resident memory above what it held before, as a multiple of the answer.
//   streamed: the client's road. The answer's pieces go to the series stream decoder as the reply
//             hands them over (128 KiB at a time) and are dropped, so the answer itself is never
//             held; the episodes are read one at a time.
//   one buffer: the whole-answer road of the other details: the answer in one buffer, one tree
//             read from it without a copy, the buffer dropped, then the Series.
//   text copies: how whole answers were read before: the answer, a UTF-16 copy, trimmed, back to
//             UTF-8 and copied again by the reader, then the Series.
// Each road also reports what the finished Series holds, which no road can go below.
#include "BenchCommon.h"

#include "core/utils/MemoryRelease.h"
#include "data/models/Series.h"
#include "data/models/SeriesInfoStream.h"
#include "data/sources/XtreamTypes.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cstdio>
#include <malloc.h>
#include <string>

using namespace tarvo;

namespace {

constexpr qint64 kAnswerBytes = qint64(100) << 20;
constexpr qsizetype kPiece = 128 * 1024;

// The answer, made piece by piece so that the streamed road never sees it whole.
class AnswerMaker {
public:
    // The next piece of about `size` bytes; empty once the answer is complete.
    QByteArray next(qsizetype size) {
        QByteArray out;
        out.reserve(size + 2048);
        if (m_state == 0) {
            out += R"({"seasons":[],"info":{"name":"The Long Series","cover":"http://img.example/c.jpg",)"
                   R"("plot":"A story told over many seasons.","cast":"A, B","genre":"Drama"},"episodes":{)";
            m_state = 1;
        }
        while (m_state == 1 && out.size() < size) {
            if (m_episode == 0) out += (m_season > 1 ? ",\"" : "\"") + QByteArray::number(m_season) + "\":[";
            ++m_episode;
            const QByteArray id = QByteArray::number(m_season * 10'000 + m_episode);
            const QByteArray plot(40 + (m_episode * 37) % 400, 'p');
            out += (m_episode > 1 ? "," : "");
            out += R"({"id":")" + id + R"(","episode_num":)" + QByteArray::number(m_episode) + R"(,"title":"S)" +
                   QByteArray::number(m_season) + "E" + QByteArray::number(m_episode) +
                   R"(","container_extension":"mkv","info":{"duration_secs":2700,"duration":"00:45:00","plot":")" +
                   plot + R"(","movie_image":"http://img.example/stills/)" + id + R"(.jpg","bitrate":1200},"season":)" +
                   QByteArray::number(m_season) + R"(,"added":"1600000000"})";
            if (m_episode == 500) {
                out += "]";
                m_episode = 0;
                ++m_season;
            }
            if (m_written + out.size() >= kAnswerBytes) {
                out += m_episode > 0 ? "]}}" : "}}";
                m_state = 2;
            }
        }
        m_written += out.size();
        return out;
    }
    [[nodiscard]] qint64 written() const { return m_written; }

private:
    int m_state{0};
    qint64 m_season{1};
    qint64 m_episode{0};
    qint64 m_written{0};
};

QByteArray wholeAnswer() {
    AnswerMaker maker;
    QByteArray all;
    all.reserve(kAnswerBytes + (4 << 20));
    for (QByteArray piece = maker.next(kPiece); !piece.isEmpty(); piece = maker.next(kPiece)) all += piece;
    // The whole-answer road keeps room past the end for the reader.
    all.reserve(all.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    return all;
}

qint64 episodesOf(const Series& s) {
    qint64 n = 0;
    for (const auto& season : s.episodes()) n += season.size();
    return n;
}

struct Figures {
    double answerMb{0};
    double peakMb{0};
    double seriesMb{0};
    qint64 episodes{0};
    qint64 ms{0};
};

void releaseAll() {
    releaseFreedMemoryAfter(kReleaseAfterBytes);
    malloc_trim(0);
}

template <typename Road>
Figures measure(Road road) {
    releaseAll();
    Figures f;
    const double before = double(bench::rssKb()) / 1024.0;
    QElapsedTimer timer;
    timer.start();
    std::optional<Series> series;
    double peak = 0;
    {
        bench::PeakRss sampler;
        qint64 bytes = 0;
        series = road(bytes);
        peak = sampler.stopMb();
        f.answerMb = bench::mb(double(bytes));
    }
    f.ms = timer.elapsed();
    releaseAll();
    f.seriesMb = double(bench::rssKb()) / 1024.0 - before;
    f.peakMb = peak - before;
    f.episodes = series ? episodesOf(*series) : -1;
    return f;
}

void report(const char* road, const Figures& f) {
    std::printf("SERIES ANSWER %-10s answer %.0f MB, %lld episodes: peak +%.0f MB = %.2fx the answer "
                "(the Series itself %.0f MB = %.2fx), %lld ms\n",
                road, f.answerMb, (long long)f.episodes, f.peakMb, f.peakMb / f.answerMb, f.seriesMb,
                f.seriesMb / f.answerMb, (long long)f.ms);
}

std::optional<Series> streamed(qint64& bytes) {
    AnswerMaker maker;
    json::SeriesInfoStream stream(json::InvalidUtf8::replace);
    for (QByteArray piece = maker.next(kPiece); !piece.isEmpty(); piece = maker.next(kPiece)) stream.feed(piece);
    stream.finish();
    bytes = maker.written();
    return stream.takeSeries(QStringLiteral("1"));
}

std::optional<Series> oneBuffer(qint64& bytes) {
    QByteArray body = wholeAnswer();
    bytes = body.size();
    std::optional<JsonDocument> doc = JsonDocument::parsePadded(body.constData(), size_t(body.size()));
    body = QByteArray();
    return Series::fromInfo(json::JsonValue(doc->root()), QStringLiteral("1"));
}

std::optional<Series> textCopies(qint64& bytes) {
    QByteArray body = wholeAnswer();
    bytes = body.size();
    const QString text = QString::fromUtf8(body).trimmed();
    const JsonDocument doc = JsonDocument::parse(text.toUtf8());
    return Series::fromInfo(json::JsonValue(doc.root()), QStringLiteral("1"));
}

using Road = std::optional<Series> (*)(qint64&);

void BM_SeriesAnswer(benchmark::State& state, Road road, const char* name) {
    Figures f;
    for (auto _ : state) f = measure(road);
    state.counters["peak_x_answer"] = f.peakMb / f.answerMb;
    state.counters["series_x_answer"] = f.seriesMb / f.answerMb;
    report(name, f);
}

BENCHMARK_CAPTURE(BM_SeriesAnswer, streamed, &streamed, "streamed")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeriesAnswer, one_buffer, &oneBuffer, "one-buffer")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeriesAnswer, text_copies, &textCopies, "copies")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::runBenchmarks(argc, argv);
    return 0;
}
