// My Files below its page: the size and length texts, the media channel's answers read
// tolerantly (a bad value empties its list, a failing host reads as no access), the recent list
// (one entry per path, 30 at most) and files opened before the stored list has loaded.
#include "features/files/MediaLibrary.h"

#include "core/Preferences.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::features::files;
using tarvo::test::await;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// A host that answers from a table, or fails.
class ScriptedChannel : public MediaChannel {
public:
    // Keyed by method name. A method left out of the table gives an invalid QVariant, which is how
    // a test scripts "no answer".
    QMap<QString, QVariant> answers;
    bool failing{false};
    // Filled before the failure check, so a call that fails is recorded too.
    QStringList calls;
    QCoro::Task<QVariant> invoke(QString method, QVariantMap) override {
        calls << method;
        // The co_return below makes this body a coroutine, so the exception travels in the task
        // and surfaces where that task is awaited, not at the call.
        if (failing) throw std::runtime_error("no host");
        co_return answers.value(method);
    }
};

// Gives a braced list the type QVariantMap, so that it can stand as one element of a QVariantList.
QVariantMap item(QVariantMap map) { return map; }

// The name is whatever follows the last slash and the size is fixed at 10, so tests vary only the
// path and the time played.
LocalFile file(const QString& path, qint64 played = 1) { return {path, path.section(u'/', -1), 10, played}; }

} // namespace

TEST(MyFilesTexts, SizesAndLengths) {
    // Zero bytes has no text, just like an unknown size. The last pair is 2^50 bytes: the units
    // stop at TB, so the number grows to 1024.0 instead.
    const std::vector<std::pair<std::optional<qint64>, std::optional<QString>>> sizes{
        {std::nullopt, std::nullopt}, {0, std::nullopt},   {500, u"500 B"_s},           {1023, u"1023 B"_s},
        {1024, u"1.0 KB"_s},          {1536, u"1.5 KB"_s}, {1073741824LL, u"1.0 GB"_s}, {1024LL << 40, u"1024.0 TB"_s}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(prettySize(bytes), text) << bytes.value_or(-1);
    // Part seconds are dropped, so 999 ms still reads 0:00. 3'725'000 ms is 1 h, 2 min and 5 s;
    // the minutes are padded to two digits only once there is an hour in front.
    const std::vector<std::pair<qint64, std::optional<QString>>> lengths{
        {0, std::nullopt},         {1, u"0:00"_s},           {999, u"0:00"_s}, {61'000, u"1:01"_s},
        {3'600'000, u"1:00:00"_s}, {3'725'000, u"1:02:05"_s}};
    for (const auto& [ms, text] : lengths) EXPECT_EQ(prettyDuration(ms), text) << ms;
}

TEST(MyFilesChannel, ReadsTheHostsAnswersAndNeverFails) {
    auto channel = std::make_shared<ScriptedChannel>();
    MediaLibraryService service(channel);
    channel->answers[u"hasPermission"_s] = true;
    // Two of the four entries survive: the string is no map and the third has no path, and both
    // are skipped without harm to their neighbours.
    channel->answers[u"listVideos"_s] = QVariantList{
        item({{u"id"_s, 7}, {u"path"_s, u"/Movies/clip.mp4"_s}, {u"size"_s, 1536}, {u"duration"_s, 61'000.9}}),
        u"not a map"_s,
        item({{u"id"_s, 8}, {u"name"_s, u"no path"_s}}),
        item({{u"path"_s, u"/Movies/named.mkv"_s}, {u"name"_s, u"Holiday"_s}}),
    };
    channel->answers[u"listAudio"_s] = QVariantList{item({{u"path"_s, u"/Music/a.mp3"_s}}),
                                                    item({{u"path"_s, u"/Music/b.mp3"_s}, {u"size"_s, u"big"_s}})};
    EXPECT_TRUE(await(service.hasPermission()));
    EXPECT_FALSE(await(service.ensurePermission())) << "no answer reads as no access";
    const QList<MediaItem> videos = await(service.listVideos());
    ASSERT_EQ(videos.size(), 2);
    // The host sent no name, so it comes from the end of the path, and the fractional duration
    // 61'000.9 is cut to 61'000.
    EXPECT_EQ(videos.at(0), (MediaItem{7, u"/Movies/clip.mp4"_s, u"clip.mp4"_s, 1536, 61'000, true}));
    EXPECT_EQ(videos.at(1).name, u"Holiday"_s);
    EXPECT_TRUE(await(service.listAudio()).isEmpty()) << "one value of the wrong kind empties the list";
    EXPECT_EQ(await(service.thumbnail(0, true)), std::nullopt);
    EXPECT_FALSE(channel->calls.contains(u"thumbnail"_s)) << "an id below 1 never asks";

    // The service holds the same channel object, so from here its calls meet the exception and
    // must turn it into false, an empty list or nullopt. Id 3 is used below because an id under 1
    // would return before reaching the host.
    channel->failing = true;
    EXPECT_FALSE(await(service.hasPermission()));
    EXPECT_TRUE(await(service.listVideos()).isEmpty());
    EXPECT_EQ(await(service.thumbnail(3, false)), std::nullopt);
}

TEST(MyFilesRecent, StoredListReadsTolerantly) {
    const std::vector<std::pair<QString, int>> cases{
        {QString(), 0},
        {u"{}"_s, 0},
        {u"not json"_s, 0},
        {uR"([{"path":"/a","name":"a","size":5,"played":9},{"path":""},3,{"name":"x"}])"_s, 1},
        {uR"([{"path":"/a"},{"path":7}])"_s, 0}, // a path of the wrong kind fails the whole list
    };
    for (const auto& [text, size] : cases) EXPECT_EQ(LocalFile::decodeList(text).size(), size) << text.toStdString();
    // An unknown size and a size of 0 must stay different through the round trip.
    const QList<LocalFile> list{{u"/a"_s, u"a"_s, std::nullopt, 9}, {u"/b"_s, u"b"_s, 0, 10}};
    EXPECT_EQ(LocalFile::decodeList(LocalFile::encodeList(list)), list);
    // Only the path is strict. A size that is no whole number becomes nullopt, a played value of
    // the wrong kind becomes 0 and a missing name stays empty, while the entry itself is kept.
    EXPECT_EQ(LocalFile::decodeList(uR"([{"path":"/a","size":1.5,"played":"x"}])"_s).first(),
              (LocalFile{u"/a"_s, QString(), std::nullopt, 0}));
}

TEST(MyFilesRecent, OnePerPathThirtyAtMostAndNothingLostBeforeTheStoredListLoads) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    // Written before the notifier exists, so that its load finds these two entries.
    prefs->setValue(QString::fromLatin1(kRecentFilesKey),
                    LocalFile::encodeList({file(u"/old/1.mp4"_s), file(u"/old/2.mp4"_s)}));
    {
        // Lives in its own block so that it is destroyed while the preferences are still
        // installed.
        LocalFilesNotifier recent;
        // Opened before the stored list came in: kept ahead of it, and the store keeps both.
        recent.recordOpened(file(u"/new.mp4"_s));
        recent.pruneMissing(); // nothing is pruned before the load
        ASSERT_TRUE(waitUntil([&] { return recent.loaded(); }));
        ASSERT_EQ(recent.files().size(), 3);
        EXPECT_EQ(recent.files().at(0).path, u"/new.mp4"_s);
        EXPECT_EQ(LocalFile::decodeList(prefs->stringValue(QString::fromLatin1(kRecentFilesKey))).size(), 3);

        recent.recordOpened(file(u"/old/2.mp4"_s, 5));
        EXPECT_EQ(recent.files().at(0).path, u"/old/2.mp4"_s) << "an opened file moves to the front";
        EXPECT_EQ(recent.files().size(), 3);
        // Paths 0 to 30 make 31 new entries, one over the limit of 30, so the earlier files and
        // /many/0 drop off the end and /many/1 is left last.
        for (int i = 0; i < 31; ++i) recent.recordOpened(file(u"/many/"_s + QString::number(i)));
        ASSERT_EQ(recent.files().size(), LocalFilesNotifier::kLimit);
        EXPECT_EQ(recent.files().last().path, u"/many/1"_s) << "the oldest went";
        recent.pruneMissing();
        EXPECT_TRUE(recent.files().isEmpty()) << "none of these files exist";
        // An emptied list is stored as an empty array; the key is not removed.
        EXPECT_EQ(prefs->stringValue(QString::fromLatin1(kRecentFilesKey)), u"[]"_s);
    }
    // The instance is a bare pointer to an object this test owns, so it is cleared before prefs
    // goes out of scope.
    Preferences::setInstance(nullptr);
}
