/*
 * Checks how the logo cache gathers names into batches, asks a service for them, keeps the answers
 * and writes them to a JSON file. Requested names wait for a flush delay and go out one batch at a
 * time, while priming sends its requests without that delay. Saving has a delay of its own. Tests
 * move a fake clock past these delays, then process events so that suspended requests can finish,
 * and read the shared log to see what was asked.
 */
#include "state/logos/ChannelLogoCache.h"

#include "data/sources/Completion.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;

namespace {

// The service side: records every request; answers a logo for names starting "logo", or fails
// while `failing`; with `gated`, each request waits until the test opens its gate.
struct LogoServiceLog {
    std::vector<QList<ChannelLogoQuery>> requests;
    // One gate per request made while `gated` is set. If it was set from the start, gate n belongs
    // to request n.
    std::vector<Completion<bool>> gates;
    bool gated{false};
    bool failing{false};
};

class FakeLogoService : public ChannelLogoService {
public:
    explicit FakeLogoService(std::shared_ptr<LogoServiceLog> log) : m_log(std::move(log)) {}
    QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> channelLogos(QList<ChannelLogoQuery> channels) override {
        // The local copy keeps the log alive in the coroutine even if the service object is
        // destroyed while the request waits at its gate.
        auto log = m_log;
        log->requests.push_back(channels);
        if (log->gated) {
            log->gates.emplace_back();
            // The waiter is taken out before suspending, because a later request may grow `gates`
            // and move its elements.
            auto wait = log->gates.back().wait();
            co_await wait;
        }
        // No value means the request failed; an empty map means it was answered and no logo
        // exists. The flag is read after the gate, so a test can still change it while the request
        // waits.
        if (log->failing) co_return std::nullopt;
        QHash<QString, ChannelLogo> out;
        for (const auto& c : channels)
            if (c.nameKey.startsWith("logo"))
                out.insert(c.nameKey, ChannelLogo{"http://127.0.0.1/" + c.nameKey + ".png", false});
        co_return out;
    }

private:
    std::shared_ptr<LogoServiceLog> m_log;
};

class LogoCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        cache = std::make_unique<ChannelLogoCache>(dir.filePath("channel_logos.json"));
        // Each call makes a new service, but all of them write to the same log.
        cache->setServiceFactory([log = log] { return std::make_unique<FakeLogoService>(log); });
    }
    // Several passes are made because a resumed coroutine can post further events.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    QJsonObject fileObject() const {
        QFile f(cache->filePath());
        // The marker tells a file that was not written yet from one that holds an empty object.
        if (!f.open(QIODevice::ReadOnly)) return {{"missing", true}};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Declared first and so destroyed last, after the cache that runs on its time.
    test::ScopedFakeClock clock;
    QTemporaryDir dir;
    std::shared_ptr<LogoServiceLog> log = std::make_shared<LogoServiceLog>();
    std::unique_ptr<ChannelLogoCache> cache;
};

} // namespace

TEST_F(LogoCache, NamesDifferingInCaseAndBlanksShareOneEntryAndAreAskedOnce) {
    log->gated = true;
    // The key is the name trimmed and in lower case, while the request carries the name as first
    // given, blanks included.
    cache->request("  Logo One ");
    cache->request("logo one");
    EXPECT_EQ(cache->pendingCount(), 1);
    clock->advance(ChannelLogoCache::kFlushDelayMs);
    ASSERT_EQ(log->requests.size(), 1u);
    EXPECT_EQ(log->requests[0][0].nameKey, "logo one");
    EXPECT_EQ(log->requests[0][0].name, "  Logo One ");
    EXPECT_TRUE(cache->isInFlight("LOGO ONE"));

    cache->request("LOGO ONE"); // in flight: not queued again
    EXPECT_EQ(cache->pendingCount(), 0);
    log->gates[0].resolve(true);
    settle();
    ASSERT_TRUE(cache->logoFor("Logo one"));
    EXPECT_EQ(cache->logoFor(" logo ONE")->u, "http://127.0.0.1/logo one.png");
    cache->request("logo one");
    clock->advance(1'000);
    // A name with a known logo does not lead to another request.
    EXPECT_EQ(log->requests.size(), 1u);
}

TEST_F(LogoCache, SevenHundredNamesGoAsThreeHundredThreeHundredAndOneHundredOneAfterTheOther) {
    log->gated = true;
    for (int i = 0; i < 700; ++i) cache->request(QStringLiteral("channel %1").arg(i));
    clock->advance(ChannelLogoCache::kFlushDelayMs);
    ASSERT_EQ(log->requests.size(), 1u);
    clock->advance(5'000);
    EXPECT_EQ(log->requests.size(), 1u); // the next batch waits for this one

    // Opening gate n - 1 ends that batch, and one more flush delay sends the next. For n = 1 the
    // first gate opens and the second request appears.
    for (size_t n = 1; n < 3; ++n) {
        log->gates[n - 1].resolve(true);
        settle();
        clock->advance(ChannelLogoCache::kFlushDelayMs);
        ASSERT_EQ(log->requests.size(), n + 1);
    }
    log->gates[2].resolve(true);
    settle();
    clock->runUntilIdle();
    ASSERT_EQ(log->requests.size(), 3u);
    EXPECT_EQ(log->requests[0].size(), 300);
    EXPECT_EQ(log->requests[1].size(), 300);
    EXPECT_EQ(log->requests[2].size(), 100);
    EXPECT_EQ(log->requests[0].front().nameKey, "channel 0");
    EXPECT_EQ(log->requests[2].back().nameKey, "channel 699");
    // Answered without a logo: known, not asked again.
    EXPECT_TRUE(cache->isResolved("channel 5"));
    // Resolved and without a logo is a state of its own, different from a name that was not asked
    // for yet.
    EXPECT_FALSE(cache->logoFor("channel 5"));
}

TEST_F(LogoCache, AFailedBatchLeavesItsNamesUnresolvedForALaterTry) {
    log->failing = true;
    cache->request("logo a");
    cache->request("plain b");
    clock->advance(ChannelLogoCache::kFlushDelayMs);
    settle();
    EXPECT_FALSE(cache->isResolved("logo a"));
    EXPECT_FALSE(cache->isInFlight("logo a"));

    log->failing = false;
    // The name has to be requested again by the caller; this works because the failure left it
    // neither resolved nor in flight.
    cache->request("logo a");
    clock->advance(ChannelLogoCache::kFlushDelayMs);
    settle();
    ASSERT_EQ(log->requests.size(), 2u);
    EXPECT_TRUE(cache->logoFor("logo a"));
}

TEST_F(LogoCache, LoadingTakesObjectEntriesWithAnAddressAndIgnoresEverythingElse) {
    struct Case {
        const char* name;
        QByteArray file;
        QStringList withLogo;
    };
    // In the last case b has an empty address, c a number in its place and d is no object, so only
    // a and e load. A wrong root or broken JSON gives an empty cache.
    const Case cases[] = {
        {"list root", R"([{"u":"http://127.0.0.1/a.png"}])", {}},
        {"not json", "{nope", {}},
        {"entries",
         R"({"a":{"u":"http://127.0.0.1/a.png","d":1},"b":{"u":""},"c":{"u":5},"d":"x","e":{"u":"http://127.0.0.1/e.png","d":0}})",
         {"a", "e"}},
    };
    for (const auto& c : cases) {
        QFile f(dir.filePath(QString("load_%1.json").arg(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        f.close();
        ChannelLogoCache loaded(f.fileName());
        loaded.load();
        for (const QString key : {"a", "b", "c", "d", "e"})
            EXPECT_EQ(loaded.logoFor(key).has_value(), c.withLogo.contains(key)) << c.name << " " << key.toStdString();
        if (c.withLogo.contains("a")) {
            // The stored number becomes a flag: 1 reads as true and 0 as false.
            EXPECT_TRUE(loaded.logoFor("a")->d);
            EXPECT_FALSE(loaded.logoFor("e")->d);
        }
    }
}

TEST_F(LogoCache, SixThousandFiveHundredLogosWriteTheFirstSixThousand) {
    QList<LogoChannel> channels;
    for (int i = 0; i < 6'500; ++i)
        channels.push_back({std::nullopt, QStringLiteral("logo %1").arg(i, 4, 10, QChar('0'))});
    channels.push_back({std::nullopt, "plain"});
    // Priming returns once all its requests are answered, without the clock being moved.
    EXPECT_TRUE(test::await(cache->prime(channels)));
    // The service takes at most 400 a request: a long list goes out in several.
    ASSERT_EQ(log->requests.size(), 17u);
    for (const auto& r : log->requests) EXPECT_LE(r.size(), ChannelLogoService::kMaxPerRequest);
    // The limit of 6,000 applies to the file only; in memory the last logo is still there.
    EXPECT_TRUE(cache->logoFor("logo 6499"));

    // One millisecond before the save delay ends nothing is on disk, and the next step writes the
    // file.
    clock->advance(ChannelLogoCache::kSaveDelayMs - 1);
    EXPECT_TRUE(fileObject().contains("missing"));
    clock->advance(1);
    const auto saved = fileObject();
    EXPECT_EQ(saved.size(), 6'000);
    EXPECT_TRUE(saved.contains("logo 5999"));
    EXPECT_FALSE(saved.contains("logo 6000"));
    EXPECT_FALSE(saved.contains("plain"));
    EXPECT_EQ(saved.value("logo 0001").toObject().value("d"), QJsonValue(0));
}

TEST_F(LogoCache, ClearingForgetsEverythingAndWritesAnEmptyObjectThreeSecondsLater) {
    cache->request("logo a");
    clock->advance(ChannelLogoCache::kFlushDelayMs);
    settle();
    clock->advance(ChannelLogoCache::kSaveDelayMs);
    EXPECT_EQ(fileObject().size(), 1);
    const int revision = cache->revision().value();

    cache->clear();
    EXPECT_FALSE(cache->logoFor("logo a"));
    // Clearing takes effect in memory at once and raises the revision by one, while the file
    // follows after the save delay.
    EXPECT_EQ(cache->revision().value(), revision + 1);
    clock->advance(ChannelLogoCache::kSaveDelayMs);
    EXPECT_TRUE(fileObject().isEmpty());
}

TEST_F(LogoCache, PrimingBumpsTheScreensCounterOnlyWhileTheAskingElementLives) {
    // primeChannelLogos takes no cache argument and finds it through this instance. It is unset at
    // the end, before the fixture destroys the cache.
    ChannelLogoCache::setInstance(cache.get());
    Container container;
    QObject element;
    test::await(primeChannelLogos(container, &element, {{std::nullopt, "logo x"}, {std::nullopt, "plain y"}}));
    EXPECT_EQ(container.read(channelLogoRevisionProvider), 1);
    // Nothing new: no bump.
    test::await(primeChannelLogos(container, &element, {{std::nullopt, "logo x"}}));
    EXPECT_EQ(container.read(channelLogoRevisionProvider), 1);

    log->gated = true;
    auto* leaving = new QObject;
    // The request is held at its gate while the asking element is deleted. The answer is still
    // stored, but the counter stays at 1.
    auto pending = primeChannelLogos(container, leaving, {{std::nullopt, "logo z"}});
    delete leaving;
    log->gates.back().resolve(true);
    test::await(std::move(pending));
    EXPECT_TRUE(cache->logoFor("logo z"));
    EXPECT_EQ(container.read(channelLogoRevisionProvider), 1);
    ChannelLogoCache::setInstance(nullptr);
}
