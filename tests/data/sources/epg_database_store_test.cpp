/*
 * Checks the guide ingest against a real in-memory database: guides from a local HTTP server are
 * fetched, parsed and written through XmltvDatabaseStore, and the tests read the rows back with
 * SQL. The fixture adds two sources to playlist p1 before each test, so a test sets both routes
 * before it calls refresh. The fake clock fixes the present moment, which makes fetch times, the
 * prune and the wait before a source is due again exact.
 */
#include "data/sources/XmltvDatabaseStore.h"

#include "data/database/AppDatabase.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace tarvo;
using namespace tarvo::db;
using tarvo::test::await;
using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;

namespace {

// In seconds, as the rows store it; the fake clock takes milliseconds, hence the factor of 1000 in
// the fixture.
constexpr qint64 kNow = 1'760'000'000;

// Writes no zone after the digits; the tests expect the same seconds back, so such a time must be
// read as UTC.
std::string at(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
}

// A programme of half an hour (1800 s). Text goes in unescaped, so arguments must not hold XML
// markup characters.
std::string programme(const std::string& channel, qint64 start, const std::string& title,
                      const std::string& desc = {}) {
    std::string s = "<programme start=\"" + at(start) + "\" stop=\"" + at(start + 1800) + "\" channel=\"" + channel +
                    "\"><title>" + title + "</title>";
    if (!desc.empty()) s += "<desc>" + desc + "</desc>";
    return s + "</programme>\n";
}

class EpgDatabaseStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string base = server.baseUrl();
        await(db.run([base](Connection& c) {
            // Stored order is by label: "B" is read after "A" whatever the ids say.
            c.insert<EpgSourcesTable>(EpgSourcesCompanion::insert(QStringLiteral("epg:p1:2"), QStringLiteral("p1"),
                                                                  QString::fromStdString(base + "/second"),
                                                                  QStringLiteral("B")));
            // Inserted last but read first: if sources were read in insertion order, "From A"
            // would win and the first test would fail.
            c.insert<EpgSourcesTable>(EpgSourcesCompanion::insert(QStringLiteral("epg:p1:1"), QStringLiteral("p1"),
                                                                  QString::fromStdString(base + "/first"),
                                                                  QStringLiteral("A")));
        }));
    }

    // The fixed order lets tests address rows by index.
    std::vector<EpgEntry> entries() {
        return await(db.run([](Connection& c) {
            return c.select<EpgEntriesTable>(
                QStringLiteral("SELECT * FROM epg_entries ORDER BY channel_id, start_time"));
        }));
    }
    // The id must exist, since at(0) has no row to give for an empty result.
    EpgSource source(const QString& id) {
        return await(db.run([id](Connection& c) {
            return c.select<EpgSourcesTable>(QStringLiteral("SELECT * FROM epg_sources WHERE id = ?"), {id}).at(0);
        }));
    }

    // Members are built in this order and destroyed in reverse, so the ingest goes before the
    // database its store writes to.
    tarvo::test::ScopedFakeClock clock{kNow * 1000};
    FakeHttpServer server;
    AppDatabase db{AppDatabase::Options{QStringLiteral(":memory:"), {}}};
    EpgIngest ingest{std::make_shared<XmltvDatabaseStore>(db)};
};

} // namespace

TEST_F(EpgDatabaseStoreTest, IngestWritesEntriesAndStatusRows) {
    // Both guides list ch1 at kNow: the one read later (label "B") wins.
    server.route("/first", FakeResponse::text("<tv>" + programme("CH1", kNow, "From A", "Desc A") +
                                              programme("ch2", kNow, "Only A") + "</tv>"));
    server.route("/second", FakeResponse::text("<tv>" + programme("ch1", kNow, "From B") +
                                               programme("old", kNow - 3 * 86400, "Gone") + "</tv>"));
    // Ended two days ago: removed by the prune after a run that stored something.
    await(db.run([](Connection& c) {
        c.insert<EpgEntriesTable>(EpgEntriesCompanion::insert(QStringLiteral("stale"), kNow - 2 * 86400,
                                                              kNow - 2 * 86400 + 60, QStringLiteral("stale")));
    }));

    // Counts rows handed to the store, not rows left in it: two from the first guide and one from
    // the second. "old" ended almost three days ago and is not counted, and the second ch1
    // overwrites the first.
    EXPECT_EQ(await(ingest.refresh(QStringLiteral("p1"))), 3);
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    // The first guide wrote "CH1"; ids are stored in lower case, which is why the two guides meet
    // on one key.
    EXPECT_EQ(rows[0].channelId, QStringLiteral("ch1"));
    EXPECT_EQ(rows[0].title, QStringLiteral("From B"));
    // The later row replaces the whole earlier one, so "Desc A" does not linger under the new
    // title.
    EXPECT_EQ(rows[0].description, std::nullopt);
    EXPECT_EQ(rows[0].endTime, kNow + 1800);
    EXPECT_EQ(rows[1].title, QStringLiteral("Only A"));

    const EpgSource a = source(QStringLiteral("epg:p1:1"));
    // Still 2, although the other guide has since overwritten one of these rows.
    EXPECT_EQ(a.lastCount, std::optional<qint64>(2));
    EXPECT_EQ(a.lastError, std::nullopt);
    EXPECT_EQ(a.lastFetchedAt, std::optional<qint64>(kNow));
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.label, QStringLiteral("A"));
}

TEST_F(EpgDatabaseStoreTest, FailedFetchKeepsTheLastCountAndTheEntries) {
    server.route("/first", FakeResponse::text("<tv>" + programme("ch1", kNow, "Kept") + "</tv>"));
    server.route("/second", FakeResponse::text("<tv></tv>"));
    ASSERT_EQ(await(ingest.refresh(QStringLiteral("p1"))), 1);
    const EpgSource empty = source(QStringLiteral("epg:p1:2"));
    EXPECT_EQ(empty.lastCount, std::optional<qint64>(0));
    EXPECT_EQ(empty.lastError, std::optional<QString>(QStringLiteral("No programmes found in this guide")));

    // The document ends inside an open programme, so the failure comes from the parser and not
    // from the HTTP status.
    server.route("/first", FakeResponse::text("<tv><programme start=\"" + at(kNow) + "\" channel=\"ch1\">", 200));
    // Six hours make both sources due again; without this step the refresh would skip them.
    clock->advance(6 * 3600 * 1000LL);
    EXPECT_EQ(await(ingest.refresh(QStringLiteral("p1"))), 0);
    const EpgSource failed = source(QStringLiteral("epg:p1:1"));
    // A failed fetch brings no count, so the 1 of the first run stays while error and fetch time
    // are replaced.
    EXPECT_EQ(failed.lastCount, std::optional<qint64>(1));
    EXPECT_TRUE(failed.lastError.value_or(QString()).startsWith(QStringLiteral("Guide is not valid XML")));
    EXPECT_EQ(failed.lastFetchedAt, std::optional<qint64>(kNow + 6 * 3600));
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].title, QStringLiteral("Kept"));
}
