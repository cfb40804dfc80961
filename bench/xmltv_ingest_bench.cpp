// XMLTV guide ingest: a generated guide of 1,000 channels × 14 days (about 336,000 programmes,
// 130 MB of XML) and one of 7 days (65 MB), gzipped and served by a loopback fake host running
// in a child process, ingested into a fresh database file (download, inflate, parse, store).
// Also times parsing alone against a pugixml DOM of the same bytes and reports the peak
// resident memory of an ingest above the process's baseline.
//
//   xmltv_ingest_bench [--input FILE] [Google Benchmark flags]
//
// --input FILE (plain or gzipped XMLTV) replaces the generated guides.

#include "core/utils/Clock.h"
#include "data/database/AppDatabase.h"
#include "data/sources/EpgIngest.h"
#include "data/sources/XmltvDatabaseStore.h"
#include "data/sources/XmltvStream.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/Gzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

// ---- inputs -------------------------------------------------------------------------------

struct Guide {
    // Also the key into g_figures and a part of the benchmark and database file names, so it must
    // differ between guides.
    std::string name;
    std::string plain; // the XML
    std::string wire;  // what the host serves (gzip)
    // Kept apart because main() empties the served bytes after the fork, while the throughput and
    // the summary still need their size.
    std::size_t wireSize{0};
    // Unix seconds of the first programme in the file, or 0 when none is found. runIngest() sets
    // its clock from it.
    qint64 firstStart{0};
    std::string path; // on the fake host
};

// Complete before the fork, so the child gets a copy of each guide. The benchmarks refer to guides
// by index.
std::vector<Guide> g_guides;
// Chosen in the child and sent over a pipe; 0 until startHost() has read it.
int g_port = 0;
// Made in main() after the fork, so the host process never holds it.
std::unique_ptr<QTemporaryDir> g_tmp;
// What the three benchmarks of one guide leave for the summary that main() prints. Most values are
// those of the last iteration; the memory peak is the highest of all.
struct Figures {
    double ingestMs{0};
    qint64 stored{0};
    double peakAboveBaselineMb{0};
    double parseMs{0};
    qint64 parsed{0};
    double pugiMs{0};
};
// The benchmarks hold references to entries while they run; a std::map keeps these valid when
// others are added.
std::map<std::string, Figures> g_figures;

// Level 6, zlib's default, as guide hosts serve.
using tarvo::test::gzip;

// Unpacks through a 1 MiB buffer until the stream ends. Input that is cut short makes inflate()
// report an error once no more can be read, and the text unpacked up to then is returned.
std::string gunzip(const std::string& bytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    inflateInit2(&z, 16 + MAX_WBITS);
    std::string out;
    std::vector<char> buf(1 << 20);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buf.data());
        z.avail_out = uInt(buf.size());
        ret = inflate(&z, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        // avail_out is the room left over, so the difference is what this call produced.
        out.append(buf.data(), buf.size() - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

// Writes the time in UTC, which is what makes the fixed "+0000" true: 0 becomes "19700101000000
// +0000". The result has 20 characters, well within the buffer.
std::string xmltvTime(qint64 secs) {
    const std::time_t t = std::time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S +0000", &tm);
    return buf;
}

// Words for titles and descriptions, picked pseudo-randomly so the text compresses like a real
// guide rather than like a repeated line.
const char* const kWords[] = {
    "news",   "live",   "world",   "evening", "match",   "final",   "story",   "night",  "morning", "family", "crime",
    "drama",  "comedy", "science", "nature",  "history", "music",   "talk",    "report", "weather", "sport",  "kitchen",
    "travel", "island", "secret",  "city",    "garden",  "classic", "special", "season", "house",   "quiz",   "doctor",
    "police", "ocean",  "planet",  "journey", "legend",  "road",    "river",   "market", "studio"};
// Taken from the array itself, so the word list can grow without another change.
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));
const char* const kCategories[] = {"News", "Sports", "Movie", "Series", "Kids", "Documentary", "Music"};

// Writes all channels first and then 24 one-hour programmes a day for each, so 1,000 channels over
// 14 days make 336,000. The text depends only on the arguments, so the same call gives the same
// bytes.
std::string generateGuide(int channels, int days, qint64 start) {
    std::string out;
    // Allows about 400 bytes a programme, so the string seldom or never has to move while it
    // grows; for 1,000 channels and 14 days that is 135.4 million bytes.
    out.reserve(std::size_t(channels) * std::size_t(days) * 24 * 400 + 1'000'000);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"bench\">\n";
    char buf[1024];
    for (int c = 0; c < channels; ++c) {
        // snprintf returns the length the text needs, not what fitted, so a record has to stay
        // under the buffer's 1,024 bytes for the append to be right. The same holds for the
        // programmes below.
        const int n = std::snprintf(
            buf, sizeof buf,
            "  <channel id=\"ch%04d.example.tv\">\n    <display-name lang=\"en\">Channel %d"
            "</display-name>\n    <icon src=\"http://logo.example.tv/%04d.png\"/>\n  </channel>\n",
            c, c, c);
        out.append(buf, std::size_t(n));
    }
    // A fixed seed repeats the same text in each run. It must not be 0, since the shifts and XORs
    // below would then yield 0 for ever.
    std::uint32_t rnd = 2463534242u;
    auto word = [&]() {
        rnd ^= rnd << 13;
        rnd ^= rnd >> 17;
        rnd ^= rnd << 5;
        return kWords[rnd % kWordCount];
    };
    for (int c = 0; c < channels; ++c) {
        // Programmes follow each other without a gap: each one stops at the second the next one
        // starts.
        for (int h = 0; h < days * 24; ++h) {
            const qint64 s = start + qint64(h) * 3600;
            std::string desc;
            for (int k = 0; k < 22; ++k) {
                if (k) desc += ' ';
                desc += word();
            }
            // The channel id must be written as in the channel list above, or the programmes would
            // belong to no listed channel. Episodes run from 1 to 40 and start over; the category
            // moves on by one each hour.
            const int n = std::snprintf(buf, sizeof buf,
                                        "  <programme start=\"%s\" stop=\"%s\" channel=\"ch%04d.example.tv\">\n"
                                        "    <title lang=\"en\">%s %s %s</title>\n"
                                        "    <sub-title lang=\"en\">Episode %d</sub-title>\n"
                                        "    <desc lang=\"en\">%s.</desc>\n"
                                        "    <category lang=\"en\">%s</category>\n"
                                        "  </programme>\n",
                                        xmltvTime(s).c_str(), xmltvTime(s + 3600).c_str(), c, word(), word(), word(),
                                        h % 40 + 1, desc.c_str(), kCategories[(c + h) % 7]);
            out.append(buf, std::size_t(n));
        }
    }
    out += "</tv>\n";
    return out;
}

// Takes the first programme in file order, which need not be the earliest. Without a programme, a
// start attribute or a readable time the result is 0.
qint64 firstProgrammeStart(const std::string& plain) {
    const auto at = plain.find("<programme");
    if (at == std::string::npos) return 0;
    const auto s = plain.find("start=\"", at);
    if (s == std::string::npos) return 0;
    // The 7 skips start=" itself. The 40 characters passed on are more than a time needs, so the
    // parser also sees what follows it.
    return XmltvParser::parseXmltvSeconds(std::string_view(plain).substr(s + 7, 40)).value_or(0);
}

// ---- memory -------------------------------------------------------------------------------

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole field name match, not just the beginning of a longer one.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        // stol skips the blanks before the number and stops at the unit behind it.
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Writing 5 makes Linux set the peak (VmHWM) back to the present resident size, so each ingest
// gets its own peak. If the file can't be opened, the earlier peak stays.
void resetPeakRss() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// ---- the fake host in a child process, so its copies of the body are not our memory --------

pid_t startHost() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    // The child starts with a copy of g_guides, which is why the guides have to be ready by now.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        {
            test::FakeHttpServer server;
            for (const Guide& g : g_guides) {
                test::FakeResponse r = test::FakeResponse::text(g.wire);
                r.contentType = "application/octet-stream";
                server.route(g.path, r);
            }
            // Sent only after all routes are set, so once the parent has the port, the host knows
            // every guide.
            const int port = server.port();
            // _exit skips the exit handlers and static destructors that the child inherited from
            // the parent.
            if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
            close(fds[1]);
            pause(); // until the parent ends us
        }
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0,
    // which aborts, instead of blocking for ever.
    close(fds[1]);
    if (read(fds[0], &g_port, sizeof g_port) != sizeof g_port) std::abort();
    close(fds[0]);
    return pid;
}

// ---- measurements -------------------------------------------------------------------------

struct IngestResult {
    int stored{0};
    double ms{0};
    double peakMb{0};
};

IngestResult runIngest(const Guide& g, int run) {
    // The guide's own dates decide "now", so a saved guide of any age ingests the same way.
    test::ScopedFakeClock clock((g.firstStart + 86'400) * 1000);
    // Guide name and run number give each ingest a file of its own, so it starts from an empty
    // database.
    const QString file = g_tmp->filePath(
        QStringLiteral("bench-%1-%2.sqlite").arg(QString::fromStdString(g.name)).arg(run));
    // Outside the block, because the database must be gone before its files are removed, and the
    // result has to outlive it.
    IngestResult result;
    {
        db::AppDatabase database(db::AppDatabase::Options{file, {}});
        const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(g_port).arg(QString::fromStdString(g.path));
        // Holds its own copy of the address, so it doesn't depend on how long the local variable
        // lives. The row it adds is the source that refresh("bench") is to load.
        auto seed = [url](db::Connection& c) {
            c.insert<db::EpgSourcesTable>(db::EpgSourcesCompanion::insert(
                QStringLiteral("epg:bench:1"), QStringLiteral("bench"), url, QStringLiteral("bench")));
        };
        QCoro::waitFor(database.run(std::move(seed))); // opens and creates the schema first
        EpgIngest ingest(std::make_shared<XmltvDatabaseStore>(database));

        // Hands freed heap pages back to the system. Otherwise this ingest could reuse pages left
        // by an earlier one, and its growth would look too small. Trim, reset and baseline have to
        // come in this order, right before the clock starts.
        malloc_trim(0);
        resetPeakRss();
        const long baseKb = statusKb("VmRSS");
        const auto t0 = std::chrono::steady_clock::now();
        result.stored = QCoro::waitFor(ingest.refresh(QStringLiteral("bench"), true));
        const auto t1 = std::chrono::steady_clock::now();
        // Read before the database closes, so the peak belongs to the refresh alone.
        const long peakKb = statusKb("VmHWM");
        result.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        result.peakMb = double(peakKb - baseKb) / 1024.0;
        QCoro::waitFor(database.close());
    }
    // SQLite may keep a write-ahead log and a shared-memory file beside the database; removing one
    // that isn't there does no harm.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    return result;
}

void BM_Ingest(benchmark::State& state, std::size_t index) {
    const Guide& g = g_guides[index];
    Figures& f = g_figures[g.name];
    int run = 0;
    for (auto _ : state) {
        const IngestResult r = runIngest(g, run++);
        // With manual time only the refresh counts; making the database and deleting its files
        // stay out. The library wants seconds.
        state.SetIterationTime(r.ms / 1000.0);
        f.ingestMs = r.ms;
        f.stored = r.stored;
        f.peakAboveBaselineMb = std::max(f.peakAboveBaselineMb, r.peakMb);
    }
    state.counters["stored"] = double(f.stored);
    state.counters["peak_MB_above_baseline"] = f.peakAboveBaselineMb;
    // Counts the gzipped bytes, while the two parsing benchmarks count plain XML, so their
    // throughputs can't be compared directly.
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(g.wireSize));
}

void BM_ParseOnly(benchmark::State& state, std::size_t index) {
    const Guide& g = g_guides[index];
    Figures& f = g_figures[g.name];
    for (auto _ : state) {
        qint64 rows = 0;
        const auto t0 = std::chrono::steady_clock::now();
        // The ingest's own parsing path (UTF-8 clean-up, expat, programme rows) over bytes in
        // memory; the window holds every programme so every row is built.
        XmltvIngestStream stream(std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max() / 2,
                                 XmltvLimits{qint64(1) << 40, qint64(1) << 40, 2000},
                                 [&](std::vector<EpgRow>&& batch) { rows += qint64(batch.size()); });
        constexpr std::size_t kPiece = 1 << 20;
        for (std::size_t off = 0; off < g.plain.size(); off += kPiece) {
            // fromRawData wraps the bytes without copying them, so g.plain must stay unchanged
            // while the stream uses them. Feeding and pumping by the mebibyte means the stream is
            // never handed the whole guide at once.
            stream.append(
                QByteArray::fromRawData(g.plain.data() + off, qsizetype(std::min(kPiece, g.plain.size() - off))));
            stream.pump();
        }
        // Comes before the second clock reading, so the work left at the end of the input is
        // timed, and its rows are counted.
        if (!stream.finish()) state.SkipWithError(stream.errorText().toUtf8().constData());
        const auto t1 = std::chrono::steady_clock::now();
        f.parseMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        f.parsed = rows;
        state.SetIterationTime(f.parseMs / 1000.0);
    }
    state.counters["programmes"] = double(f.parsed);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(g.plain.size()));
}

void BM_PugixmlDom(benchmark::State& state, std::size_t index) {
    const Guide& g = g_guides[index];
    Figures& f = g_figures[g.name];
    for (auto _ : state) {
        // pugixml's fastest way in: parsing in place in a buffer it owns (the copy is untimed).
        void* buffer = pugi::get_memory_allocation_function()(g.plain.size());
        std::memcpy(buffer, g.plain.data(), g.plain.size());
        // A new document for each iteration. It is freed at the end of the turn, after the clock
        // was read, so the release is not timed.
        pugi::xml_document doc;
        const auto t0 = std::chrono::steady_clock::now();
        // The document takes over the buffer and frees it itself, which is why the buffer has to
        // come from pugixml's own allocator.
        const pugi::xml_parse_result res = doc.load_buffer_inplace_own(buffer, g.plain.size());
        const auto t1 = std::chrono::steady_clock::now();
        if (!res) state.SkipWithError(res.description());
        f.pugiMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.SetIterationTime(f.pugiMs / 1000.0);
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(g.plain.size()));
}

// Moves the other arguments down in place; out never passes i, so nothing unread is overwritten.
// From "prog --input a.xml --x" it leaves "prog --x" and returns a.xml. If the option is given
// twice the last one wins, and a final --input without a value is left in the list.
std::optional<std::string> takeInputArg(int& argc, char** argv) {
    std::optional<std::string> input;
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc) {
            input = argv[++i];
        } else if (std::strncmp(argv[i], "--input=", 8) == 0) {
            input = argv[i] + 8;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    return input;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> input = takeInputArg(argc, argv);
    benchmark::Initialize(&argc, argv);

    if (input) {
        std::ifstream in(*input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", input->c_str());
            return 2;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Guide g;
        g.name = "input";
        // The bytes 1F 8B open every gzip file. The casts are needed because char may be signed,
        // and 0x8B would then compare as a negative number.
        const bool gz = bytes.size() >= 2 && (unsigned char)bytes[0] == 0x1F && (unsigned char)bytes[1] == 0x8B;
        g.plain = gz ? gunzip(bytes) : bytes;
        // The plain text is made on the line before, while the bytes are still there; only then
        // are they moved. Plain input is packed here, so the host serves gzip either way.
        g.wire = gz ? std::move(bytes) : gzip(g.plain);
        g.path = "/input.xml";
        g_guides.push_back(std::move(g));
    } else {
        // Sunday 2026-12-13 00:00 UTC.
        const qint64 start = 1'765'584'000;
        for (const auto& [name, days] : {std::pair<std::string, int>{"65MB", 7}, {"130MB", 14}}) {
            Guide g;
            g.name = name;
            g.plain = generateGuide(1000, days, start);
            g.wire = gzip(g.plain);
            g.path = "/guide-" + name + ".xml";
            g_guides.push_back(std::move(g));
        }
    }
    for (Guide& g : g_guides) {
        g.firstStart = firstProgrammeStart(g.plain);
        // Has to be noted before the served bytes are dropped below.
        g.wireSize = g.wire.size();
    }

    // The host forks before any thread of ours exists.
    const pid_t host = startHost();
    // The host has its own copies; ours of the served bytes go before memory is measured.
    for (Guide& g : g_guides) std::string().swap(g.wire);

    // Created only now, so the forked host doesn't inherit a half-shared Qt application.
    QCoreApplication app(argc, argv);
    g_tmp = std::make_unique<QTemporaryDir>();

    for (std::size_t i = 0; i < g_guides.size(); ++i) {
        const std::string& n = g_guides[i].name;
        // The index is passed on instead of a reference, and the benchmark looks the guide up when
        // it runs.
        benchmark::RegisterBenchmark(("XmltvIngest/" + n).c_str(), BM_Ingest, i)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("XmltvParseOnly/" + n).c_str(), BM_ParseOnly, i)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PugixmlDom/" + n).c_str(), BM_PugixmlDom, i)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The signal ends the child's pause(); waiting for it afterwards leaves no zombie process
    // behind.
    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);

    std::printf("\nXMLTV ingest figures (last run of each):\n");
    for (const Guide& g : g_guides) {
        // A benchmark that a filter left out has set nothing, so its figures print as 0; the check
        // on parseMs below then keeps the ratio from dividing by zero. A ratio under 1 means
        // pugixml was faster: 200 ms against 400 ms gives 0.50.
        const Figures& f = g_figures[g.name];
        std::printf(
            "  %-6s xml %.1f MB, gzip %.1f MB: ingest %.0f ms (%lld programmes stored, peak RSS %.1f MB above baseline); "
            "parse only %.0f ms (%lld programmes); pugixml DOM %.0f ms; pugixml/parse ratio %.2f\n",
            g.name.c_str(), double(g.plain.size()) / 1048576.0, double(g.wireSize) / 1048576.0, f.ingestMs,
            (long long)f.stored, f.peakAboveBaselineMb, f.parseMs, (long long)f.parsed, f.pugiMs,
            f.parseMs > 0 ? f.pugiMs / f.parseMs : 0.0);
    }
    return 0;
}
