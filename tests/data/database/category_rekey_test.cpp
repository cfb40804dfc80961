// The rows of the one-time re-key of an M3U playlist's category ids, at connection level: which
// rows take which new id, how a channel order of an old id is shared out, what is left alone, and
// that it runs only while the playlist waits for it.
#include "data/database/CategoryRekey.h"
#include "data/database/Queries.h"
#include "data/database/Schema.h"
#include "data/database/Tables.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kAt = 1'000;

// Titles "Sport!" and "Sport ТВ" (old "sport_" both, now "sport_" and "sport_тв"), "Café" written
// precomposed and with a combining accent (old "caf_" and "cafe_", now "café" both), "日本" and
// "Новости" (old "_" both).
CategoryRekey sampleRekey() {
    CategoryRekey r;
    r.newIds = {{u"sport_"_s, {u"sport_"_s, u"sport_тв"_s}},
                {u"caf_"_s, {u"café"_s}},
                {u"cafe_"_s, {u"café"_s}},
                {u"_"_s, {u"日本"_s, u"новости"_s}}};
    r.categoriesOf = [](const QSet<QString>& items) {
        const QHash<QString, QStringList> list{{u"a"_s, {u"sport_"_s}},
                                               {u"b"_s, {u"sport_тв"_s}},
                                               {u"both"_s, {u"sport_тв"_s, u"sport_"_s}},
                                               {u"nhk"_s, {u"日本"_s}},
                                               {u"moved"_s, {u"news"_s}}};
        QHash<QString, QStringList> out;
        for (const QString& item : items)
            if (list.contains(item)) out.insert(item, list.value(item));
        return out;
    };
    return r;
}

struct RekeyDb : ::testing::Test {
    Connection c{u":memory:"_s};

    void SetUp() override {
        schema::open(c);
        c.insert<PlaylistsTable>(PlaylistsCompanion::insert(u"p"_s, u"P"_s, u"m3u"_s, kAt));
        c.execute(u"INSERT INTO m3u_category_rekey (playlist_id) VALUES ('p')"_s);
    }
    void favourite(const QString& playlist, const QString& item, const QString& category) {
        c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"channel"_s, item, playlist, kAt, {},
                                                              u"t"_s, {}, {}, {}, category));
    }
    std::optional<QString> favouriteCategory(const QString& playlist, const QString& item) {
        const auto v = c.scalar(u"SELECT category_id FROM favourites WHERE playlist_id = ? AND content_id = ?"_s,
                                {playlist, item});
        return std::holds_alternative<QString>(v) ? std::optional<QString>(std::get<QString>(v)) : std::nullopt;
    }
};

} // namespace

TEST_F(RekeyDb, EachRowTakesTheIdItsChannelHasNow) {
    struct Case {
        const char* item;
        QString stored;
        std::optional<QString> after;
    };
    const Case cases[] = {
        // In a group its old id stands for: that group.
        {"a", u"sport_"_s, u"sport_"_s},
        {"b", u"sport_"_s, u"sport_тв"_s},
        {"both", u"sport_"_s, u"sport_тв"_s},
        {"nhk", u"_"_s, u"日本"_s},
        // Moved to another group since: the group it is in.
        {"moved", u"_"_s, u"news"_s},
        // Not in the list: moved only where the old id stands for one new id.
        {"gone1", u"caf_"_s, u"café"_s},
        {"gone2", u"cafe_"_s, u"café"_s},
        {"gone3", u"_"_s, u"_"_s},
        {"gone4", u"sport_"_s, u"sport_"_s},
        // Ids that are new already or no old id of this list.
        {"nhk2", u"日本"_s, u"日本"_s},
        {"x", u"kids"_s, u"kids"_s},
    };
    for (const Case& tc : cases) favourite(u"p"_s, QString::fromLatin1(tc.item), tc.stored);
    favourite(u"other"_s, u"nhk"_s, u"_"_s);
    c.insert<FavouritesTable>(FavouritesCompanion::insert(u"default"_s, u"channel"_s, u"none"_s, u"p"_s, kAt));

    const CategoryRekeyReport report = q::rekeyCategories(c, u"p"_s, sampleRekey());
    EXPECT_TRUE(report.ran);
    for (const Case& tc : cases)
        EXPECT_EQ(favouriteCategory(u"p"_s, QString::fromLatin1(tc.item)), tc.after) << tc.item;
    EXPECT_EQ(favouriteCategory(u"other"_s, u"nhk"_s), u"_"_s) << "another playlist";
    EXPECT_EQ(favouriteCategory(u"p"_s, u"none"_s), std::nullopt);
    EXPECT_EQ(report.rows, 6);
    EXPECT_FALSE(q::categoryRekeyPending(c, u"p"_s));
}

TEST_F(RekeyDb, AnOrderOfWhatWasOneGroupGoesToEachOfItsGroups) {
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"sport_"_s, {u"b"_s, u"gone"_s, u"a"_s, u"both"_s});
    // Made under a new id already: it stays as the user made it.
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"sport_тв"_s, {u"gone"_s});
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"news"_s, {u"moved"_s});

    const CategoryRekeyReport report = q::rekeyCategories(c, u"p"_s, sampleRekey());
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"sport_"_s),
              (QHash<QString, qint64>{{u"gone"_s, 1}, {u"a"_s, 2}, {u"both"_s, 3}}));
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"sport_тв"_s),
              (QHash<QString, qint64>{{u"b"_s, 0}, {u"gone"_s, 0}, {u"both"_s, 3}}));
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"news"_s), (QHash<QString, qint64>{{u"moved"_s, 0}}));
    EXPECT_EQ(report.orders, 5);
}

TEST_F(RekeyDb, TheSearchIndexSummaryTakesTheNewIdAndABrokenOneStays) {
    const auto row = [](const char* item, const QString& json) {
        return SearchIndexRow{u"p"_s, 0, QString::fromLatin1(item), QString::fromLatin1(item), json};
    };
    const QString nhk = QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"stream_id"_s, u"nhk"_s}, {u"category_id"_s, u"_"_s}})
            .toJson(QJsonDocument::Compact));
    q::searchIndexInsert(c, {row("nhk", nhk), row("bad", u"{not json"_s)});
    q::rekeyCategories(c, u"p"_s, sampleRekey());
    const auto summary = q::searchIndexSummary(c, u"p"_s, 0, u"nhk"_s);
    ASSERT_TRUE(summary);
    const QJsonObject o = QJsonDocument::fromJson(summary->toUtf8()).object();
    EXPECT_EQ(o.value(u"category_id"_s).toString(), u"日本"_s);
    EXPECT_EQ(o.value(u"stream_id"_s).toString(), u"nhk"_s);
    EXPECT_EQ(q::searchIndexSummary(c, u"p"_s, 0, u"bad"_s), std::optional<QString>(u"{not json"_s));
}

TEST_F(RekeyDb, APlaylistThatIsNotWaitingIsLeftAlone) {
    favourite(u"p"_s, u"nhk"_s, u"_"_s);
    c.execute(u"DELETE FROM m3u_category_rekey"_s);
    const CategoryRekeyReport report = q::rekeyCategories(c, u"p"_s, sampleRekey());
    EXPECT_FALSE(report.ran);
    EXPECT_EQ(favouriteCategory(u"p"_s, u"nhk"_s), u"_"_s);
}

TEST_F(RekeyDb, AFailureWritesNothing) {
    favourite(u"p"_s, u"nhk"_s, u"_"_s);
    q::writeChannelOrder(c, u"p"_s, u"live"_s, u"_"_s, {u"nhk"_s});
    CategoryRekey failing = sampleRekey();
    failing.categoriesOf = [](const QSet<QString>&) -> QHash<QString, QStringList> {
        throw std::runtime_error("simulated");
    };
    EXPECT_THROW(q::rekeyCategories(c, u"p"_s, failing), std::runtime_error);
    EXPECT_EQ(favouriteCategory(u"p"_s, u"nhk"_s), u"_"_s);
    EXPECT_EQ(q::channelOrderFor(c, u"p"_s, u"_"_s), (QHash<QString, qint64>{{u"nhk"_s, 0}}));
    EXPECT_TRUE(q::categoryRekeyPending(c, u"p"_s));
}
