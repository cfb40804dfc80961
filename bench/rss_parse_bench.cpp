// Broadcasters' RSS: feeds of 1, 5 and 20 MB (items with a title, a link, an HTML description and
// an RFC 822 date) read into headlines. Prints the time of one read on the thread that does it,
// and the longest stall of the main thread while the news cells read the same body through their
// worker.

#include "MainThreadBlock.h"
#include "data/feeds/RssHeadlines.h"
#include "state/news/NewsFeeds.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvo;

namespace {

// Builds synthetic RSS of a chosen size in memory and times the same parser in two settings.
// makeFeed() appends numbered items until the size is reached, so a feed overshoots by less than
// one item plus the closing tags. BM_RssParse gives the parser's speed in the benchmark table;
// printFigures() then sets one direct read beside one through the worker. They share no state, and
// each builds its feeds outside the timed parts.
QByteArray makeFeed(qsizetype bytes) {
    QByteArray out =
        R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><title>Bench</title>)";
    out.reserve(bytes + 4096);
    for (int i = 0; out.size() < bytes; ++i) {
        out += "<item><title>Headline number " + QByteArray::number(i) +
               " &amp; more</title><link>https://news.test/a/" + QByteArray::number(i) +
               "</link><description><![CDATA[<p>Paragraph <b>one</b> of story " + QByteArray::number(i) +
               ", with enough words to look like a real summary of the news.</p>]]></description>"
               "<pubDate>Tue, 10 Jun 2025 14:05:00 +0200</pubDate><guid>g" +
               QByteArray::number(i) + "</guid></item>";
    }
    return out + "</channel></rss>";
}

void BM_RssParse(benchmark::State& state) {
    // The argument counts units of 2^20 bytes: 5 << 20 is 5,242,880. The feed is built once,
    // before the timed loop.
    const QByteArray feed = makeFeed(qsizetype(state.range(0)) << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(feeds::parseRssHeadlines(feed, "application/rss+xml", QStringLiteral("BBC")));
    state.SetBytesProcessed(qint64(state.iterations()) * feed.size());
}
BENCHMARK(BM_RssParse)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void printFigures() {
    for (const int mb : {1, 5, 20}) {
        const QByteArray feed = makeFeed(qsizetype(mb) << 20);
        QElapsedTimer clock;
        clock.start();
        const auto inPlace = feeds::parseRssHeadlines(feed, "application/rss+xml", QStringLiteral("BBC"));
        const double inPlaceMs = double(clock.nsecsElapsed()) / 1e6;
        // Created only after the direct read, which blocks this thread and would otherwise count
        // as the longest stall.
        bench::MainThreadBlockMeter block;
        clock.restart();
        // waitFor() spins an event loop on this thread until the worker answers, so the meter can
        // see how long that loop is held up.
        const auto viaWorker = QCoro::waitFor(
            state::readHeadlinesOffThread(feed, "application/rss+xml", QStringLiteral("BBC")));
        const double workerMs = double(clock.nsecsElapsed()) / 1e6;
        const double stallMs = block.stopMs();
        // A headline count of -1 means that the worker gave no result.
        std::printf("rss_parse %d MB: %lld headlines kept; read in place %.1f ms; through the worker %.1f ms with the "
                    "longest main-thread stall %.1f ms\n",
                    mb, static_cast<long long>(viaWorker ? viaWorker->size() : -1), inPlaceMs, workerMs, stallMs);
        (void)inPlace;
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the table, whatever the benchmark filter selected.
    printFigures();
    return 0;
}
