// The demo catalogue: fixed lists by category, unknown ids answering the first title of their
// kind, empty guides and no request ever sent.
#include "data/repositories/DemoContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "data/repositories/DemoMedia.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Waits for a task whose value type has no default (QCoro::waitFor needs one).
template <typename T>
T value(QCoro::Task<T>&& task) {
    // The demo tests have no fake clock, so the wait turns the real event loop. An error is
    // rethrown before the value is read, since a failed task has none.
    auto out = start(std::move(task));
    EXPECT_TRUE(waitUntil([&] { return out->done; }));
    if (out->error) std::rethrow_exception(out->error);
    return *out->value;
}

class DemoRepositoryTest : public ::testing::Test {
protected:
    DemoContentRepository repo{nullptr};
};

// A known category narrows the list, an unknown one gives an empty list instead of the full one,
// and no category gives all channels in their fixed order.
TEST_F(DemoRepositoryTest, ListsFollowTheirCategories) {
    struct Case {
        std::optional<QString> category;
        QStringList names;
    };
    const Case cases[] = {
        {u"l2"_s, {u"Silent Classics"_s}},
        {u"nope"_s, {}},
        {std::nullopt,
         {u"Open Cinema"_s, u"Animation 24/7"_s, u"Sci-Fi Reels"_s, u"Dreamscapes"_s, u"Silent Classics"_s}},
    };
    for (const auto& c : cases) {
        ListOptions options;
        options.categoryId = c.category;
        QStringList names;
        for (const auto& ch : await(repo.liveStreams(options))) names << ch.name();
        EXPECT_EQ(names, c.names);
    }
    ListOptions m2;
    m2.categoryId = u"m2"_s;
    const auto classics = await(repo.vodStreams(m2));
    ASSERT_EQ(classics.size(), 1);
    EXPECT_EQ(classics.first().streamId(), u"mv-nosferatu"_s);
    EXPECT_EQ(await(repo.vodStreams()).size(), 5);
    EXPECT_EQ(await(repo.series()).size(), 2);
    // The list carries series without their episodes; those come from seriesInfo().
    EXPECT_TRUE(await(repo.series()).first().episodes().isEmpty());
    EXPECT_EQ(await(repo.vodCategories()).at(0).categoryName(), u"Open Movies"_s);
}

// An id that is not in the catalogue is no error. It gives the first film or the first series, and
// a known id still gives its own title.
TEST_F(DemoRepositoryTest, UnknownIdsAnswerTheFirstTitleOfTheirKind) {
    EXPECT_EQ(value(repo.vodInfo(u"nope"_s)).name(), u"Big Buck Bunny"_s);
    EXPECT_EQ(value(repo.vodInfo(u"mv-tos"_s)).name(), u"Tears of Steel"_s);
    const Series unknown = value(repo.seriesInfo(u"nope"_s));
    EXPECT_EQ(unknown.name(), u"Open Movie Collection"_s);
    // Episodes are keyed by season number. value(1) yields an empty list when the season is
    // missing, so a gap fails this check before at(2) could go out of range.
    ASSERT_EQ(unknown.episodes().value(1).size(), 4);
    EXPECT_EQ(unknown.episodes().value(1).at(2).id(), u"ep-sintel"_s);
    EXPECT_EQ(value(repo.seriesInfo(u"sr-classics"_s)).episodes().value(1).size(), 1);
}

TEST_F(DemoRepositoryTest, GuidesAreEmpty) {
    EXPECT_TRUE(await(repo.shortEpg(u"dl1"_s)).isEmpty());
    EXPECT_TRUE(await(repo.fullEpg(u"dl1"_s)).isEmpty());
    EXPECT_TRUE(await(repo.catchupEpg(u"dl1"_s)).isEmpty());
    EXPECT_EQ(repo.scope(), u"demo"_s);
}

// Copies what the tests need out of a reply, so the reply can be released before the checks run.
// Without an HTTP response the status is 0, which matches no expected code.
struct Fetched {
    int status{0};
    QByteArray type;
    QByteArray contentRange;
    QByteArray body;
};

Fetched fetch(const QString& address, const QByteArray& range = {}) {
    // Static, so all fetches in this process go through one manager.
    static QNetworkAccessManager network;
    QNetworkRequest request{QUrl(address)};
    // With no range given, the header is left out and the whole file is asked for.
    if (!range.isEmpty()) request.setRawHeader("Range", range);
    QNetworkReply* reply = network.get(request);
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20'000)) << address.toStdString();
    Fetched out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->rawHeader("Content-Range"),
                reply->readAll()};
    // The caller of get() owns the reply. It is released through the event loop, after the body
    // has been read above.
    reply->deleteLater();
    return out;
}

// Every picture and stream of the catalogue is one of the shipped files on this machine, so demo
// mode shows and plays with no network (and tries no outside host).
TEST_F(DemoRepositoryTest, EveryAddressIsAShippedFileOnLoopback) {
    // Missing addresses are added as empty strings on purpose: they keep the count right and then
    // fail the scheme check, where a skipped one would go unnoticed.
    QStringList addresses;
    for (const LiveChannel& c : await(repo.liveStreams()))
        addresses << c.icon().value_or(QString()) << c.streamUrl().value_or(QString());
    for (const Movie& m : await(repo.vodStreams()))
        addresses << m.poster().value_or(QString()) << m.streamUrl().value_or(QString());
    for (const Series& s : await(repo.series())) {
        addresses << s.cover().value_or(QString());
        // The listed series have no episodes, so the full record is fetched to reach their stills
        // and streams.
        const Series full = value(repo.seriesInfo(s.seriesId()));
        for (const QList<Episode>& season : full.episodes())
            for (const Episode& e : season)
                addresses << e.stillImage().value_or(QString()) << e.streamUrl().value_or(QString());
    }
    // Five channels and five films with two addresses each, two series covers, and five episodes
    // (4 + 1) with two each make 32.
    ASSERT_EQ(addresses.size(), 5 * 2 + 5 * 2 + 2 + 5 * 2);
    QSet<QString> distinct;
    for (const QString& address : addresses) {
        const QUrl url(address);
        ASSERT_EQ(url.scheme(), u"http"_s) << address.toStdString();
        ASSERT_EQ(url.host(), u"127.0.0.1"_s) << address.toStdString();
        distinct.insert(address);
    }
    // Five films, a clip and a poster each.
    EXPECT_EQ(distinct.size(), 10);
    for (const QString& address : std::as_const(distinct)) {
        const QString file = QUrl(address).path().section(u'/', -1);
        const QByteArray shipped = demoMediaBytes(file);
        // Stops here on an unknown file, because an empty expected body could match an empty
        // reply.
        ASSERT_FALSE(shipped.isEmpty()) << file.toStdString();
        const Fetched got = fetch(address);
        EXPECT_EQ(got.status, 200) << address.toStdString();
        EXPECT_EQ(got.type, file.endsWith(u".mp4"_s) ? QByteArray("video/mp4") : QByteArray("image/jpeg"));
        EXPECT_EQ(got.body, shipped) << file.toStdString();
    }
}

// Players seek by byte ranges; names that are not shipped files are not found.
TEST(DemoMedia, ServesRangesAndNothingElse) {
    const QByteArray clip = demoMediaBytes(u"sintel.mp4"_s);
    // The clip must be long enough for all three ranges to lie inside it and differ from one
    // another.
    ASSERT_GT(clip.size(), 1000);
    const QString address = demoMediaUrl(u"sintel.mp4"_s);
    // `first` and `last` are both inclusive, as in the Content-Range header, so 0 to 99 is 100
    // bytes. `bytes=-10` asks for the last ten: in a clip of 5'000 bytes, 4'990 to 4'999.
    const struct {
        QByteArray range;
        qint64 first;
        qint64 last;
    } ranges[] = {
        {"bytes=0-99", 0, 99}, {"bytes=100-", 100, clip.size() - 1}, {"bytes=-10", clip.size() - 10, clip.size() - 1}};
    for (const auto& r : ranges) {
        const Fetched got = fetch(address, r.range);
        EXPECT_EQ(got.status, 206) << r.range.constData();
        EXPECT_EQ(got.body, clip.mid(r.first, r.last - r.first + 1)) << r.range.constData();
        EXPECT_EQ(got.contentRange, "bytes " + QByteArray::number(r.first) + '-' + QByteArray::number(r.last) + '/' +
                                        QByteArray::number(clip.size()));
    }
    const QString base = address.left(address.lastIndexOf(u'/') + 1);
    // The slashes are written as %2F so that the name travels as one path segment and is not
    // resolved as a real `..` on the way. The upper-case name shows that file names are matched by
    // case.
    for (const QString& wrong : {u"nope.mp4"_s, u"..%2Fdemo%2Fbbb.mp4"_s, u"BBB.MP4"_s})
        EXPECT_EQ(fetch(base + wrong).status, 404) << wrong.toStdString();
    EXPECT_TRUE(demoMediaBytes(u"../bbb.mp4"_s).isEmpty());
}

} // namespace
