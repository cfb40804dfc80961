// The one-time move of logins from plain playlist columns into the secure store.
#include "data/repositories/MigrationService.h"

#include "data/database/DbTestUtil.h"
#include "data/repositories/PlaylistRepository.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarvo;
using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;
using tarvo::test::await;

namespace {

// Keeps secrets in memory and records every call; writes of one key can be made to fail.
class RecordingBackend final : public SecureBackend {
public:
    // Only read and write add an entry here. Remove, readAll and deleteAll leave no trace, so a
    // comparison against the whole list speaks for reads and writes alone.
    QStringList calls;
    QString failWritesOf;
    QCoro::Task<std::optional<QString>> read(QString key) override {
        calls << u"read "_s + key;
        co_return m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        calls << u"write "_s + key;
        // The refused write is already in the call list, but the map is untouched, so a key whose
        // write fails keeps whatever it held before.
        if (key == failWritesOf) throw SecureStoreError("store refused");
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        m_values.remove(key);
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override { co_return m_values; }
    QCoro::Task<> deleteAll() override {
        m_values.clear();
        co_return;
    }
    QMap<QString, QString> m_values;
};

class MigrationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDatabase::Options o;
        o.path = u":memory:"_s;
        db = std::make_unique<AppDatabase>(std::move(o));
        // The fixture keeps its own handle to the backend that the service's storage wraps, so a
        // test can seed and inspect secrets directly, without adding entries to the call list.
        backend = std::make_shared<RecordingBackend>();
    }
    // Puts a login into the plain columns, the state the move starts from. The type follows the
    // m3u argument: a row with an address is stored as m3u, one without as xtream. Every row gets
    // the same server address, so a test can check that this column survives.
    void addRow(const QString& id, qint64 created, std::optional<QString> user, std::optional<QString> pass,
                std::optional<QString> m3u) {
        auto row = PlaylistsCompanion::insert(id, u"Name "_s + id, m3u ? u"m3u"_s : u"xtream"_s, created,
                                              u"http://panel.test"_s, Field<QString>(m3u));
        row.username = Field<QString>(user);
        row.password = Field<QString>(pass);
        await(db->upsertPlaylist(row));
    }
    // Reads the map directly and so leaves the call list alone. A missing entry and one that does
    // not parse as a login both come back as nullopt.
    [[nodiscard]] std::optional<XtreamCreds> secretOf(const QString& id) const {
        const QString key = PlaylistRepository::secretKey(id);
        if (!backend->m_values.contains(key)) return std::nullopt;
        return XtreamCreds::fromJson(backend->m_values.value(key));
    }
    MigrationService service() { return MigrationService(*db, SerialSecureStorage(backend)); }

    std::unique_ptr<AppDatabase> db;
    std::shared_ptr<RecordingBackend> backend;
};

TEST_F(MigrationServiceTest, MovesEveryLoginOutOfTheTableOnce) {
    addRow(u"m3u"_s, 1, u"al"_s, u"pw"_s, u"http://panel.test/get.php?type=m3u"_s);
    addRow(u"m3u-bare"_s, 2, std::nullopt, std::nullopt, u"http://lists.test/a.m3u"_s);
    addRow(u"xtream"_s, 3, u"bo"_s, u"secret"_s, std::nullopt);
    addRow(u"empty"_s, 4, std::nullopt, std::nullopt, std::nullopt);
    // A secret written by a newer version wins over the stale columns.
    backend->m_values.insert(PlaylistRepository::secretKey(u"kept"_s), uR"({"password":"new","username":"cy"})"_s);
    addRow(u"kept"_s, 5, u"cy"_s, u"old"_s, u"http://panel.test/old.m3u"_s);

    auto migration = service();
    // Five rows give a count of 4. The row "empty" has nothing to move and is not counted, while
    // "kept" is, because its columns are blanked even though its secret was already there.
    EXPECT_EQ(await(migration.runIfNeeded()), 4);

    struct Expect {
        const char* id;
        std::optional<XtreamCreds> secret;
    };
    // For "kept" the stored secret stays exactly as it was: the password is "new", not "old", and
    // the m3u address of the column is not merged into it.
    const Expect expected[] = {
        {"m3u", XtreamCreds{u"al"_s, u"pw"_s, u"http://panel.test/get.php?type=m3u"_s}},
        {"m3u-bare", XtreamCreds{QString(), QString(), u"http://lists.test/a.m3u"_s}},
        {"xtream", XtreamCreds{u"bo"_s, u"secret"_s, std::nullopt}},
        {"empty", std::nullopt},
        {"kept", XtreamCreds{u"cy"_s, u"new"_s, std::nullopt}},
    };
    for (const Expect& e : expected) {
        const QString id = QString::fromLatin1(e.id);
        const auto secret = secretOf(id);
        ASSERT_EQ(secret.has_value(), e.secret.has_value()) << e.id;
        if (secret) {
            EXPECT_EQ(secret->username, e.secret->username) << e.id;
            EXPECT_EQ(secret->password, e.secret->password) << e.id;
            EXPECT_EQ(secret->m3uUrl, e.secret->m3uUrl) << e.id;
        }
        const auto row = await(db->playlistById(id));
        ASSERT_TRUE(row) << e.id;
        // Blanked means null here. An empty string left in a column would still hold a value and
        // fail this check.
        EXPECT_FALSE(row->username || row->password || row->m3uUrl) << "columns blanked: " << e.id;
        EXPECT_EQ(row->serverUrl, u"http://panel.test"_s) << "other columns unchanged: " << e.id;
        EXPECT_EQ(row->name, u"Name "_s + id) << e.id;
    }
    EXPECT_EQ(backend->m_values.value(MigrationService::kDoneFlag), u"1"_s);

    // Dropping the first run's calls lets the comparison below show that the second run touches no
    // login at all.
    backend->calls.clear();
    EXPECT_EQ(await(migration.runIfNeeded()), 0);
    EXPECT_EQ(backend->calls, QStringList{u"read "_s + MigrationService::kDoneFlag})
        << "a second run only reads the flag";
}

TEST_F(MigrationServiceTest, EmptyDatabaseSetsTheFlag) {
    // Having nothing to move still counts as a finished move, so the flag is written for an empty
    // table too.
    auto migration = service();
    EXPECT_EQ(await(migration.runIfNeeded()), 0);
    EXPECT_EQ(backend->m_values.value(MigrationService::kDoneFlag), u"1"_s);
}

TEST_F(MigrationServiceTest, AFailedWriteLeavesTheFlagUnsetAndTheNextRunFinishes) {
    addRow(u"a"_s, 1, u"al"_s, u"pw"_s, std::nullopt);
    addRow(u"b"_s, 2, u"bo"_s, u"pw2"_s, std::nullopt);
    // Row "a" has to be moved completely although "b" fails, which shows that rows are finished
    // one by one and not all together at the end.
    backend->failWritesOf = PlaylistRepository::secretKey(u"b"_s);
    auto migration = service();
    EXPECT_EQ(test::failureOf(migration.runIfNeeded()), "store refused");
    // The missing flag is what lets the next run look at the table again. Were it set here, the
    // login of "b" would stay in the plain columns for good.
    EXPECT_FALSE(backend->m_values.contains(MigrationService::kDoneFlag));
    EXPECT_EQ(await(db->playlistById(u"b"_s))->password, u"pw2"_s) << "a row whose secret failed keeps its columns";
    EXPECT_FALSE(await(db->playlistById(u"a"_s))->password);

    backend->failWritesOf.clear();
    // The count is 1 because the columns of "a" are already null, which leaves "b" as the only row
    // with something to move.
    EXPECT_EQ(await(migration.runIfNeeded()), 1) << "blanked rows are skipped";
    EXPECT_EQ(secretOf(u"b"_s)->password, u"pw2"_s);
    EXPECT_EQ(secretOf(u"a"_s)->password, u"pw"_s);
    EXPECT_EQ(backend->m_values.value(MigrationService::kDoneFlag), u"1"_s);
}

} // namespace
