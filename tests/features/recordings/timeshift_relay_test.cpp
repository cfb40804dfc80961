// The timeshift relay as a player meets it: a loopback HTTP client reads a recording that is still
// being written, from about 4 MiB before its end on a packet boundary, into its next part, and
// until the recording stops or stalls; addresses that name no live recording answer 404.

#include "features/recordings/pc/TimeshiftRelay.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Bytes that tell their own offset apart (a period of 251 never lines up with 188).
QByteArray patterned(qint64 from, qint64 count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) bytes[i] = char((from + i) % 251);
    return bytes;
}

void append(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(bytes);
}

struct Client {
    std::unique_ptr<QNetworkReply> reply;
    QByteArray body;
    bool finished{false};

    [[nodiscard]] int status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
};

struct TimeshiftRelayTest : ::testing::Test {
    ScopedFakeClock clock;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TimeshiftRelay relay;

    std::unique_ptr<Client> get(const QString& address) {
        auto client = std::make_unique<Client>();
        QNetworkRequest request{QUrl(address)};
        client->reply.reset(network.get(request));
        Client* c = client.get();
        QObject::connect(c->reply.get(), &QNetworkReply::readyRead, c->reply.get(),
                         [c] { c->body += c->reply->readAll(); });
        QObject::connect(c->reply.get(), &QNetworkReply::finished, c->reply.get(), [c] {
            c->body += c->reply->readAll();
            c->finished = true;
        });
        return client;
    }
    // Real time for the transfer, fake time in steps of the relay's idle look for its waits.
    bool until(const std::function<bool()>& done) {
        return waitUntil([&] {
            if (done()) return true;
            clock->advance(120);
            return done();
        });
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST(TimeshiftRelayRules, StartPointAndNextPart) {
    EXPECT_EQ(TimeshiftRelay::startPoint(3'000'000), 0);
    EXPECT_EQ(TimeshiftRelay::startPoint(10'000'000), 5'805'628);
    EXPECT_EQ(TimeshiftRelay::startPoint(4'194'304), 0);
    struct Case {
        QString path;
        std::optional<QString> next;
    };
    for (const Case& c : {Case{u"/r/News_2025-01-01_2000.ts"_s, u"/r/News_2025-01-01_2000_part2.ts"_s},
                          Case{u"/r/News_part2.ts"_s, u"/r/News_part3.ts"_s},
                          Case{u"/r/News_part19.ts"_s, u"/r/News_part20.ts"_s}, Case{u"/r/News.mp4"_s, std::nullopt}}) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(TimeshiftRelay::nextPart(c.path), c.next);
    }
}

TEST_F(TimeshiftRelayTest, AGrowingRecordingIsServedFromItsLeadInIntoItsNextPartUntilItStops) {
    const QString first = file(u"News_2025-01-01_2000.ts"_s);
    append(first, patterned(0, 10'000'000));
    const auto address = relay.start(first, 6);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->startsWith(u"http://127.0.0.1:"_s));
    EXPECT_FALSE(address->contains(u"rec-6.ts"_s));   // the row id is no part of the address
    ASSERT_TRUE(relay.start(file(u"Other.ts"_s), 9)); // keeps the server up after 6 stops

    auto client = get(*address);
    QByteArray expected = patterned(5'805'628, 10'000'000 - 5'805'628);
    ASSERT_TRUE(until([&] { return client->body.size() >= expected.size(); }));
    EXPECT_EQ(client->status(), 200);
    EXPECT_EQ(client->reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"video/mp2t"_s);
    EXPECT_EQ(client->reply->rawHeader("Cache-Control"), "no-cache");

    const QByteArray grown = patterned(10'000'000, 188 * 1000);
    append(first, grown);
    expected += grown;
    ASSERT_TRUE(until([&] { return client->body.size() >= expected.size(); }));

    // The recorder rolled over: the old part stops growing, the next one appears.
    const QByteArray second = patterned(7, 188 * 500);
    append(file(u"News_2025-01-01_2000_part2.ts"_s), second);
    expected += second;
    ASSERT_TRUE(until([&] { return client->body.size() >= expected.size(); }));
    EXPECT_FALSE(client->finished);

    relay.stop(6);
    ASSERT_TRUE(until([&] { return client->finished; }));
    EXPECT_EQ(client->body, expected);
    EXPECT_TRUE(relay.listening());
}

TEST_F(TimeshiftRelayTest, AddressesOfNoLiveRecordingAnswerNotFound) {
    const QString first = file(u"News.ts"_s);
    append(first, patterned(0, 188 * 10));
    const auto address = relay.start(first, 6);
    ASSERT_TRUE(address);
    const QString base = u"http://127.0.0.1:"_s + QString::number(relay.port());
    for (const QString& path :
         {u"/rec-6.ts"_s, u"/rec-7.ts"_s, u"/rec-00000000000000000000000000000000.ts"_s, u"/"_s}) {
        SCOPED_TRACE(path.toStdString());
        auto client = get(base + path);
        ASSERT_TRUE(until([&] { return client->finished; }));
        EXPECT_EQ(client->status(), 404);
        EXPECT_TRUE(client->body.isEmpty());
    }
}

TEST_F(TimeshiftRelayTest, ARequestBeforeTheFileExistsWaitsUpToFifteenSeconds) {
    const QString soon = file(u"Soon.ts"_s);
    const QString never = file(u"Never.ts"_s);
    const QString dropped = file(u"Dropped.ts"_s);
    auto a = get(*relay.start(soon, 1));
    auto b = get(*relay.start(never, 2));
    auto c = get(*relay.start(dropped, 3));
    clock->advance(1'000);
    append(soon, patterned(0, 3'000'000));
    relay.stop(3); // stops being live while it waits
    ASSERT_TRUE(until([&] { return a->body.size() >= 3'000'000 && c->finished; }));
    EXPECT_EQ(a->status(), 200);
    EXPECT_EQ(a->body, patterned(0, 3'000'000)); // a short file is served from its first byte
    EXPECT_EQ(c->status(), 404);
    ASSERT_TRUE(until([&] { return b->finished; }));
    EXPECT_EQ(b->status(), 404);
}

TEST_F(TimeshiftRelayTest, AResponseEndsAfterThirtySecondsWithoutGrowthOrNextPart) {
    const QString first = file(u"Stalled.ts"_s);
    append(first, patterned(0, 188 * 100));
    // The relay may begin to idle before the client has read the bytes: time is counted from the
    // request, which no idle spell can precede.
    const qint64 idleFrom = clock->nowMs();
    auto client = get(*relay.start(first, 1));
    ASSERT_TRUE(until([&] { return client->body.size() == 188 * 100; }));
    ASSERT_TRUE(until([&] { return client->finished; }));
    EXPECT_GT(clock->nowMs() - idleFrom, 30'000);
    EXPECT_EQ(client->body, patterned(0, 188 * 100));
}

TEST_F(TimeshiftRelayTest, StoppingTheLastRouteClosesTheServerAndItsResponsesAtOnce) {
    const QString first = file(u"Only.ts"_s);
    append(first, patterned(0, 188 * 100));
    const auto address = relay.start(first, 1);
    ASSERT_TRUE(address);
    auto client = get(*address);
    ASSERT_TRUE(until([&] { return client->body.size() == 188 * 100; }));
    relay.stop(1);
    EXPECT_FALSE(relay.listening());
    ASSERT_TRUE(waitUntil([&] { return client->finished; })); // no fake time needed
    const auto again = relay.start(first, 2);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *address);
    auto fresh = get(*again);
    ASSERT_TRUE(until([&] { return fresh->body.size() == 188 * 100; }));
    relay.stop();
    ASSERT_TRUE(waitUntil([&] { return fresh->finished; }));
}

} // namespace
