// Playlists: adding and editing with the login in the secure store, the scheme probe and its
// holds, the line clash, reachability, and that no login ever reaches a log line.
#include "data/repositories/PlaylistRepository.h"

#include "core/utils/Log.h"
#include "data/sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

using namespace tarvo;
using namespace tarvo::db;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The values are unusual on purpose of the scan in TearDown: a match in a log line can hardly come
// from anything but the login itself.
const std::string kUser = "zed-viewer-91";
const std::string kPass = "s3cr3t-Pw-77";

// Lets the client trust the fake panel's self-signed certificate.
void trust(const QByteArray& pem) {
    // The default configuration belongs to the whole process and is not restored afterwards, so a
    // certificate added here stays trusted for the tests that follow. The existing authorities are
    // kept because the current configuration is extended, not replaced.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(conf);
}

// A name lookup that never resolves, counting how often it was asked.
QCoro::Task<bool> unresolved(std::shared_ptr<int> asked, QString, qint64) {
    // The counter is shared with the test, which reads it between probes. The answer comes at once
    // and ignores the time limit, so no clock has to move for a lookup to fail.
    ++*asked;
    co_return false;
}

// The panel is destroyed on return, so the address names a port that has just stopped listening
// and a connection to it is refused quickly.
QString deadBase() {
    FakeXtreamPanel gone;
    return gone.base();
}

// Runs a repository over a database and a secure store that both live in memory. Tests start a
// task and let a helper drive it to its end: ok() and fails() move the fake clock, onRealTime()
// does not. Every log line of a test is collected and checked for the login when the test ends.
class PlaylistRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The guards are shared by the whole process and the tests use the same host, 127.0.0.1.
        // Without a reset here and in TearDown, misses counted in one test could hold back the
        // requests of the next.
        ProviderGuard::reset();
        log::setSink([this](const QString& line) { m_log << line; });
        AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<AppDatabase>(std::move(o));
        m_backend = std::make_shared<MemorySecureBackend>();
        PlaylistCleanup cleanup;
        // Both callbacks write to one list, so a test can check the order in which they ran as
        // well as the playlist id they were given.
        cleanup.clearHiddenSets = [this](const QString& id) { m_cleaned << u"hidden:"_s + id; };
        cleanup.forgetColour = [this](const QString& id) { m_cleaned << u"colour:"_s + id; };
        m_repo = std::make_unique<PlaylistRepository>(*m_db, SerialSecureStorage(m_backend), cleanup);
    }
    void TearDown() override {
        // The repository goes first, while the sink is still set, so lines written during its
        // destruction are scanned too. The sink captures the fixture and has to be removed before
        // the fixture is gone.
        m_repo.reset();
        log::setSink(nullptr);
        ProviderGuard::reset();
        for (const QString& line : m_log) {
            EXPECT_FALSE(line.contains(QString::fromStdString(kPass))) << line.toStdString();
            EXPECT_FALSE(line.contains(QString::fromStdString(kUser))) << line.toStdString();
        }
    }

    template <typename T>
    T ok(QCoro::Task<T>&& task) {
        // A failed task is reported without stopping the test, and a default value is returned in
        // its place. A test that dereferences an optional result therefore checks it first
        // wherever an empty one is possible.
        auto out = start(std::move(task));
        driveTo(*m_clock, out);
        if (out->error) ADD_FAILURE() << "failed: " << thrown(out->error).message.toStdString();
        return out->value ? std::move(*out->value) : T{};
    }
    void ok(QCoro::Task<>&& task) {
        auto out = start(std::move(task));
        driveTo(*m_clock, out);
        if (out->error) ADD_FAILURE() << "failed: " << thrown(out->error).message.toStdString();
    }
    // Plain requests (not provider calls) are invisible to the fake-clock driver, so these
    // run on real time only and leave the fake clock where it is.
    template <typename T>
    std::shared_ptr<Outcome<T>> onRealTime(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        // The limit counts real time, so a task that hangs fails the check below after 20 s and
        // does not block the run. The outcome is returned in either case, and its value is empty
        // if the task never finished.
        QDeadlineTimer deadline(20'000);
        while (!out->done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(out->done) << "task did not finish";
        return out;
    }
    template <typename T>
    Thrown fails(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        driveTo(*m_clock, out);
        EXPECT_TRUE(out->error) << "expected a failure";
        return thrown(out->error);
    }

    std::unique_ptr<FakeXtreamPanel> panel(bool https = false) {
        FakeHttpServer::Options opts;
        opts.https = https;
        auto p = std::make_unique<FakeXtreamPanel>(PanelCatalogue{}, opts);
        // The panel accepts the login that addXtream and storedXtream use by default. Tests for a
        // wrong password change the password they send or store, not the panel.
        p->setCredentials(kUser, kPass);
        if (https) trust(p->server().certificatePem());
        return p;
    }
    Playlist addXtream(const QString& name, const QString& server) {
        return ok(m_repo->addXtream(name, server, QString::fromStdString(kUser), QString::fromStdString(kPass)));
    }
    // A stored Xtream row as an earlier run left it, with its login in the secure store.
    Playlist storedXtream(const QString& id, const QString& server, const std::string& pass = kPass) {
        // Writing the row and the secret directly skips the login and clash checks of addXtream
        // and leaves no verified base in the repository, so the next resolution of this row really
        // has to probe.
        ok(m_db->upsertPlaylist(PlaylistsCompanion::insert(id, u"Stored"_s, u"xtream"_s, 1, server)));
        ok(m_backend->write(
            PlaylistRepository::secretKey(id),
            XtreamCreds{QString::fromStdString(kUser), QString::fromStdString(pass), std::nullopt}.toJson()));
        return *ok(m_db->playlistById(id));
    }
    // Counts lines, not occurrences, and the match is case-sensitive.
    int logged(const QString& text) const { return int(m_log.filter(text).size()); }

    ScopedFakeClock m_clock;
    QStringList m_log;
    QStringList m_cleaned;
    // The repository holds a reference to this database, so the database is declared before it and
    // is destroyed after it.
    std::unique_ptr<AppDatabase> m_db;
    std::shared_ptr<MemorySecureBackend> m_backend;
    std::unique_ptr<PlaylistRepository> m_repo;
};

TEST(XtreamCredsTest, JsonRoundTripAndTolerantReading) {
    // The exact text matters because later tests compare stored secrets with it. Keys come in
    // alphabetical order, and an unset m3uUrl is left out, while empty username and password are
    // still written.
    EXPECT_EQ(XtreamCreds({u"u"_s, u"p"_s, std::nullopt}).toJson(), uR"({"password":"p","username":"u"})"_s);
    EXPECT_EQ(XtreamCreds({QString(), QString(), u"http://h/x.m3u"_s}).toJson(),
              uR"({"m3uUrl":"http://h/x.m3u","password":"","username":""})"_s);
    // Numbers and booleans are read as their text, so a login stored as 1234 is not lost because
    // it lacks quotes.
    const auto numeric = XtreamCreds::fromJson(uR"({"username":1234,"password":true})"_s);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->username, u"1234"_s);
    EXPECT_EQ(numeric->password, u"true"_s);
    EXPECT_FALSE(numeric->m3uUrl);
    // An empty object is a readable login with empty fields. The texts in the loop below, among
    // them an array, a bare string and an empty text, are no JSON objects and give nothing.
    const auto empty = XtreamCreds::fromJson(u"{}"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->username.isEmpty());
    for (const QString& bad : {u"[]"_s, u"not json"_s, u"\"text\""_s, QString()})
        EXPECT_FALSE(XtreamCreds::fromJson(bad)) << bad.toStdString();
}

TEST(TryXtreamFromUrlTest, FindsLoginsInQueriesAndStreamPaths) {
    struct Case {
        const char* address;
        std::optional<XtreamConfig> expected;
    };
    // The config lists base, password and username in that order. A port is dropped only when it
    // is the default of its scheme, so :443 goes from https and :80 from http while :8080 stays. A
    // path counts only behind "live", in any case: /lists/sports/playlist.m3u has a similar shape
    // but names no login. An empty password, a path that ends too early and an address without a
    // scheme all give nothing.
    const Case cases[] = {
        {"http://panel.test:8080/get.php?username=al&password=pw&type=m3u_plus",
         XtreamConfig{u"http://panel.test:8080"_s, u"pw"_s, u"al"_s}},
        {"  https://panel.test:443/get.php?username=al&password=pw ",
         XtreamConfig{u"https://panel.test"_s, u"pw"_s, u"al"_s}},
        {"http://panel.test:80/live/al/pw/123.ts", XtreamConfig{u"http://panel.test"_s, u"pw"_s, u"al"_s}},
        {"http://panel.test/LIVE/al/pw/123.ts", XtreamConfig{u"http://panel.test"_s, u"pw"_s, u"al"_s}},
        {"http://panel.test/get.php?username=al&password=", std::nullopt},
        {"http://panel.test/lists/sports/playlist.m3u", std::nullopt},
        {"http://panel.test/live/al", std::nullopt},
        {"panel.test/live/al/pw/1.ts", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = PlaylistRepository::tryXtreamFromUrl(QString::fromLatin1(c.address));
        EXPECT_EQ(found, c.expected) << c.address;
    }
}

TEST(ScrubReasonTest, AddressesAndLoginValuesGo) {
    // The whole address disappears, query included. Outside an address the keys stay and only
    // their values go, in any case, so "USERNAME=al" becomes "USERNAME=". Runs of spaces and the
    // line break shrink to one space, which keeps the reason on a single log line.
    EXPECT_EQ(
        PlaylistRepository::scrubReason(
            u"h: auth:  bad login at http://h/player_api.php?username=al&password=pw\n USERNAME=al&Password=pw token=t x"_s),
        u"h: auth: bad login at USERNAME=&Password= token= x"_s);
}

TEST(HoldAfterFailureTest, SilenceKeepsOfflineLowersAnswersClear) {
    using E = QNetworkReply::NetworkError;
    // Wraps the socket failure as the cause of a network error. All these cases share the outer
    // kind, so the hold can only be chosen by looking at the cause inside.
    auto net = [](HttpFailure f) {
        return std::make_exception_ptr(
            XtreamException(XtreamErrorKind::network, u"Network error"_s, std::make_exception_ptr(f)));
    };
    struct Case {
        const char* what;
        std::exception_ptr failure;
        qint64 hold;
    };
    // Each case starts from the long hold of 600 s. A refused connection and a paused host keep
    // it, a name that does not resolve or an unreachable network lowers it to 60 s, and a timeout
    // clears it just as a real answer does.
    const Case cases[] = {
        {"refused", net(HttpFailure(HttpFailure::Origin::socket, E::ConnectionRefusedError, u"Connection refused"_s)),
         600'000},
        {"paused", std::make_exception_ptr(ProviderPausedException::of(GuardBlock::breakerOpen)), 600'000},
        {"dns", net(HttpFailure(HttpFailure::Origin::socket, E::HostNotFoundError, u"Host not found"_s)), 60'000},
        {"unreachable",
         net(HttpFailure(HttpFailure::Origin::socket, E::UnknownNetworkError, u"Network is unreachable"_s)), 60'000},
        {"timed out", net(HttpFailure(HttpFailure::Origin::timedOut, E::OperationCanceledError, u"timed out"_s)), 0},
        {"wrong login", std::make_exception_ptr(XtreamException(XtreamErrorKind::auth, u"rejected"_s)), 0},
        {"parse", std::make_exception_ptr(XtreamException(XtreamErrorKind::parse, u"bad"_s)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaylistRepository::holdAfterFailure(c.failure, PlaylistRepository::kSilenceHoldMs), c.hold)
            << c.what;
    // The same refused failure that kept 600 s above leaves a 60 s hold at 60 s: the function
    // takes the current hold as its upper limit.
    EXPECT_EQ(PlaylistRepository::holdAfterFailure(cases[0].failure, 60'000), 60'000) << "silence never raises a hold";
}

TEST_F(PlaylistRepositoryTest, HttpsPanelIsStoredWithoutTheTrailingSlashAndRemembered) {
    auto p = panel(true);
    const QString port = QString::number(p->server().port());
    const Playlist row = addXtream(u"Home"_s, u"HTTPS://127.0.0.1:"_s + port + u"//"_s);
    EXPECT_EQ(row.serverUrl, u"https://127.0.0.1:"_s + port);
    EXPECT_EQ(row.type, u"xtream"_s);
    EXPECT_TRUE(row.isActive) << "the first playlist becomes the active one";
    EXPECT_FALSE(row.username || row.password || row.m3uUrl) << "the login lives only in the secure store";
    EXPECT_EQ(m_repo->verifiedBase(row.id), row.serverUrl);
    EXPECT_EQ(m_backend->values().value(PlaylistRepository::secretKey(row.id)),
              XtreamCreds({QString::fromStdString(kUser), QString::fromStdString(kPass), std::nullopt}).toJson());

    // The remembered base answers at once: no further login is sent.
    p->resetCounts();
    const auto config = ok(m_repo->resolveReachableXtreamConfig(row));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->base, *row.serverUrl);
    EXPECT_EQ(p->totalHits(), 0);
}

TEST_F(PlaylistRepositoryTest, HttpTypedOnAPortWhereOnlyHttpsAnswersStoresTheHttpsBase) {
    auto p = panel(true);
    const QString port = QString::number(p->server().port());
    // The panel speaks only TLS, so the plain tries get no usable answer and the https one logs
    // in. The base that worked is stored, not the one that was typed.
    const Playlist row = addXtream(u"Home"_s, u"http://127.0.0.1:"_s + port + u"/"_s);
    EXPECT_EQ(row.serverUrl, u"https://127.0.0.1:"_s + port);
    EXPECT_EQ(m_repo->verifiedBase(row.id), row.serverUrl);
    // Both schemes share the guard of 127.0.0.1:port; the unanswered plain tries left it closed.
    EXPECT_FALSE(ProviderGuard::forBase(*row.serverUrl)->breaker().isOpen());
    EXPECT_EQ(ProviderGuard::forBase(*row.serverUrl)->breaker().misses(), 0);
}

TEST_F(PlaylistRepositoryTest, NameThatDoesNotResolveHoldsTheSchemeProbeFor60Seconds) {
    auto asked = std::make_shared<int>(0);
    // Replacing the lookup keeps the test independent of the machine's own name resolution.
    m_repo->setNameLookup([asked](QString host, qint64 timeoutMs) { return unresolved(asked, host, timeoutMs); });
    const Playlist row = storedXtream(u"nowhere"_s, u"http://panel.nowhere.test:8080"_s);
    const auto config = ok(m_repo->resolveReachableXtreamConfig(row));
    // A probe that fails on both schemes still returns the stored address, so a caller has
    // something to ask. The hold only says that the scheme is not to be probed again yet.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->base, u"http://panel.nowhere.test:8080"_s);
    EXPECT_TRUE(m_repo->hasSchemeHold(row.id));
    EXPECT_EQ(
        logged(
            u"PLAYLIST scheme probe: panel.nowhere.test authenticated on neither scheme — not asking again for 60s"_s),
        1);
    // How many lookups one probe makes is measured rather than assumed. A second full probe must
    // then double the number.
    const int firstProbe = *asked;
    EXPECT_GT(firstProbe, 0);

    // This stops at 59 s, one second before the hold ends. The 2 s added further down bring it to
    // 61 s, just past the end.
    m_clock->advance(PlaylistRepository::kOfflineHoldMs - 1'000);
    EXPECT_EQ(ok(m_repo->resolveReachableXtreamConfig(row))->base, config->base);
    EXPECT_EQ(*asked, firstProbe) << "inside 60 s the hold answers without asking";

    m_clock->advance(2'000);
    ok(m_repo->resolveReachableXtreamConfig(row));
    EXPECT_EQ(*asked, 2 * firstProbe) << "after 60 s both schemes are asked again";
    EXPECT_EQ(logged(u"not asking again for 60s"_s), 2);
}

TEST_F(PlaylistRepositoryTest, HttpsAddressIsNeverTriedOverPlainHttp) {
    // A plain panel on this port: the login would succeed over http, but must not be sent there.
    auto p = panel(false);
    const QString port = QString::number(p->server().port());
    // An address typed as https may not fall back to http, although the opposite step is allowed.
    // The plain panel would accept this login, so a fallback would show up as a success and as a
    // hit on the account call.
    const Thrown t = fails(m_repo->addXtream(u"Home"_s, u"https://127.0.0.1:"_s + port, QString::fromStdString(kUser),
                                             QString::fromStdString(kPass)));
    EXPECT_EQ(t.kind, XtreamErrorKind::network);
    EXPECT_EQ(p->hits("account"), 0) << "no login went out in the clear";
    EXPECT_TRUE(ok(m_db->allPlaylists()).empty()) << "nothing is written on failure";
    EXPECT_TRUE(m_backend->values().isEmpty());
}

TEST_F(PlaylistRepositoryTest, WrongPasswordReportsTheProvidersReasonAndWritesNothing) {
    auto p = panel();
    const Thrown t = fails(m_repo->addXtream(u"Home"_s, p->base(), QString::fromStdString(kUser), u"wrong"_s));
    // The kind is auth and not network because the panel did answer. As with a network failure,
    // neither a row nor a secret may be left behind.
    EXPECT_EQ(t.kind, XtreamErrorKind::auth);
    EXPECT_TRUE(ok(m_db->allPlaylists()).empty());
    EXPECT_TRUE(m_backend->values().isEmpty());
}

TEST_F(PlaylistRepositoryTest, ClashNamesTheFirstPlaylistAlsoThroughAnM3uAddress) {
    auto p = panel();
    const Playlist first = addXtream(u"Living room"_s, p->base());
    const QString message = u"That provider is already added as \"Living room\"."_s;

    // The trailing slash is tidied before the comparison, so it does not make the same provider
    // look like a new one.
    const Thrown again = fails(m_repo->addXtream(u"Again"_s, p->base() + u"/"_s, QString::fromStdString(kUser),
                                                 QString::fromStdString(kPass)));
    EXPECT_EQ(again.kind, XtreamErrorKind::auth);
    EXPECT_EQ(again.message, message);

    const QString hostOnly = u"127.0.0.1"_s;
    // The first address uses port 1 and the second https without a port, and both carry another
    // password than the stored one. They still clash, so a line is recognised by its host and
    // username alone.
    for (const QString& m3u :
         {u"http://"_s + hostOnly + u":1/get.php?username="_s + QString::fromStdString(kUser) +
              u"&password=x&type=m3u"_s,
          u"https://"_s + hostOnly + u"/get.php?username="_s + QString::fromStdString(kUser) + u"&password=y"_s}) {
        const Thrown viaM3u = fails(m_repo->addM3u(u"List"_s, m3u, std::nullopt));
        EXPECT_EQ(viaM3u.message, message) << "on either scheme or port";
    }

    // Another username on the same host is a different line, so this one is accepted, and the two
    // line keys compared below differ.
    p->setCredentials("another-viewer", kPass);
    const Playlist second = ok(
        m_repo->addXtream(u"Second"_s, p->base(), u"another-viewer"_s, QString::fromStdString(kPass)));
    EXPECT_FALSE(second.isActive) << "only the first playlist is made active";
    EXPECT_EQ(ok(m_db->allPlaylists()).size(), 2u);
    EXPECT_NE(ok(m_repo->lineKeyOf(first.id)), ok(m_repo->lineKeyOf(second.id)));
    // An id that names no playlist gives no line key and does not fail.
    EXPECT_FALSE(ok(m_repo->lineKeyOf(u"missing"_s)));
}

TEST_F(PlaylistRepositoryTest, M3uPlaylistKeepsItsAddressOnlyInTheSecureStore) {
    const QString address = u"http://lists.test:8000/get.php?username=al&password=pw&type=m3u"_s;
    const Playlist row = ok(m_repo->addM3u(u"List"_s, address, u"http://lists.test/epg.xml"_s));
    EXPECT_EQ(row.type, u"m3u"_s);
    // Only the host reaches the table. Scheme, port, path and query stay out of it, because the
    // query of such an address can hold the login.
    EXPECT_EQ(row.serverUrl, u"lists.test"_s);
    EXPECT_EQ(row.epgUrl, u"http://lists.test/epg.xml"_s);
    EXPECT_FALSE(row.m3uUrl);
    const auto creds = ok(m_repo->getCreds(row.id));
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->m3uUrl, address);
    // The login inside the address is not copied into the separate fields. It is worked out from
    // the stored address each time an Xtream config is asked for.
    EXPECT_TRUE(creds->password.isEmpty());
    // The login inside the address makes it an Xtream account for provider calls.
    EXPECT_EQ(ok(m_repo->resolveXtreamConfig(row)), (XtreamConfig{u"http://lists.test:8000"_s, u"pw"_s, u"al"_s}));

    // The edit replaces everything, so passing no guide address clears the earlier one. The new
    // address goes to the secure store as well, which is why the config below is no longer found.
    const Playlist edited = ok(
        m_repo->updateM3u(row.id, u"Renamed"_s, u"http://other.test/a/b/list.m3u"_s, std::nullopt));
    EXPECT_EQ(edited.serverUrl, u"other.test"_s);
    EXPECT_FALSE(edited.epgUrl);
    EXPECT_FALSE(ok(m_repo->resolveXtreamConfig(edited))) << "two folders and a file carry no login";

    // Names are trimmed before they are judged: three spaces count as empty and are ignored, and "
    // Kitchen " is stored as "Kitchen".
    ok(m_repo->rename(row.id, u"   "_s));
    EXPECT_EQ(ok(m_repo->byId(row.id))->name, u"Renamed"_s) << "an empty name changes nothing";
    ok(m_repo->rename(row.id, u"  Kitchen "_s));
    EXPECT_EQ(ok(m_repo->byId(row.id))->name, u"Kitchen"_s);
}

TEST_F(PlaylistRepositoryTest, DeleteRemovesTheSecretHiddenSetsAndColour) {
    const Playlist row = ok(m_repo->addM3u(u"List"_s, u"http://lists.test/a.m3u"_s, std::nullopt));
    ASSERT_TRUE(m_backend->values().contains(PlaylistRepository::secretKey(row.id)));
    ok(m_repo->remove(row.id));
    EXPECT_FALSE(ok(m_repo->byId(row.id)));
    EXPECT_FALSE(m_backend->values().contains(PlaylistRepository::secretKey(row.id)));
    // Each callback runs exactly once, hidden sets before the colour.
    EXPECT_EQ(m_cleaned, (QStringList{u"hidden:"_s + row.id, u"colour:"_s + row.id}));
}

TEST_F(PlaylistRepositoryTest, SchemeHoldsFollowHowTheProbeFailed) {
    // Refused on both schemes: not asked again for 600 s.
    const Playlist dead = storedXtream(u"dead"_s, deadBase());
    ok(m_repo->resolveReachableXtreamConfig(dead));
    EXPECT_TRUE(m_repo->hasSchemeHold(dead.id));
    EXPECT_EQ(logged(u"PLAYLIST scheme probe: 127.0.0.1 authenticated on neither scheme — not asking again for 600s"_s),
              1);
    // 590 s lie inside the 600 s hold, and the 11 s added next make 601 s, just past it.
    m_clock->advance(590'000);
    ok(m_repo->resolveReachableXtreamConfig(dead));
    EXPECT_EQ(logged(u"not asking again"_s), 1) << "the hold answered without asking";
    m_clock->advance(11'000);
    // Clears what the refused tries left in the host's guard, so that the hold alone decides
    // whether this probe goes out.
    ProviderGuard::reset();
    ok(m_repo->resolveReachableXtreamConfig(dead));
    EXPECT_EQ(logged(u"not asking again"_s), 2) << "asked again once the hold ran out";

    // Wrong password: the provider answered, so the next resolution asks again.
    auto p = panel();
    const Playlist wrong = storedXtream(u"wrong"_s, p->base(), "not-the-password");
    const auto config = ok(m_repo->resolveReachableXtreamConfig(wrong));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->base, p->base());
    EXPECT_FALSE(m_repo->hasSchemeHold(wrong.id));
    // The number of account calls for one resolution is measured here, and the second resolution
    // only has to raise it.
    const int asked = p->hits("account");
    EXPECT_GT(asked, 0);
    ok(m_repo->resolveReachableXtreamConfig(wrong));
    EXPECT_GT(p->hits("account"), asked);

    // A changed login is not held back by the hold of the old one.
    const QString newPass = u"changed"_s;
    // The hold renewed by the second probe is still running at this point. Changing the stored
    // password has to be enough to get past it.
    ok(m_backend->write(PlaylistRepository::secretKey(dead.id),
                        XtreamCreds{QString::fromStdString(kUser), newPass, std::nullopt}.toJson()));
    ok(m_repo->resolveReachableXtreamConfig(dead));
    // Two lines came from the earlier probes of this playlist and the wrong password added none,
    // so the third shows that the changed login was really tried.
    EXPECT_EQ(logged(u"not asking again"_s), 3);
}

TEST_F(PlaylistRepositoryTest, AccountProbeSortsRefusalsAndKeepsNoLoginInTheNote) {
    auto p = panel();
    const Playlist good = storedXtream(u"good"_s, p->base());
    const AccountProbe fine = ok(m_repo->fetchAccountProbe(good));
    EXPECT_TRUE(fine.account);
    EXPECT_FALSE(fine.refused);
    // The note belongs to the class and not to one repository. A probe that succeeds leaves none
    // behind.
    EXPECT_FALSE(PlaylistRepository::lastAccountProbeFailure());

    p->setAccountStatus("Expired");
    const AccountProbe expired = ok(m_repo->fetchAccountProbe(good));
    // Not requiring an active account, an expired one still reads.
    EXPECT_TRUE(expired.account);

    const Playlist wrong = storedXtream(u"wrong"_s, p->base(), "bad");
    const AccountProbe refused = ok(m_repo->fetchAccountProbe(wrong));
    EXPECT_FALSE(refused.account);
    // The flag separates a provider that turned the login down from one that gave no answer, since
    // the account is missing in both cases.
    EXPECT_TRUE(refused.refused);
    const auto note = PlaylistRepository::lastAccountProbeFailure();
    ASSERT_TRUE(note);
    // The note is made of the host, the kind of failure and a scrubbed reason, so neither the
    // username nor an address may appear in it.
    EXPECT_TRUE(note->startsWith(u"127.0.0.1: auth: "_s)) << note->toStdString();
    EXPECT_FALSE(note->contains(QString::fromStdString(kUser)));
    EXPECT_FALSE(note->contains(u"http"_s));

    // This playlist has no row, no address and no stored login, so there is nothing to ask. That
    // is neither an account nor a refusal.
    Playlist m3uOnly;
    m3uOnly.id = u"none"_s;
    m3uOnly.type = u"m3u"_s;
    const AccountProbe none = ok(m_repo->fetchAccountProbe(m3uOnly));
    EXPECT_FALSE(none.account || none.refused);
}

TEST_F(PlaylistRepositoryTest, ReachabilityCountsAnyStatusAsYes) {
    FakeHttpServer server;
    // Reachability asks only whether the host answers. A 404 proves that as well as a 200 does.
    server.route("/player_api.php", FakeResponse::text("missing", 404));
    server.route("/", FakeResponse::text("home"));
    Playlist row;
    row.id = u"r"_s;
    // The doubled slash at the end must not end up in the requested path, or the hit on
    // /player_api.php below would not be counted.
    row.serverUrl = QString::fromStdString(server.baseUrl()) + u"//"_s;
    EXPECT_TRUE(onRealTime(m_repo->providerReachable(row))->value.value_or(false));
    EXPECT_EQ(server.hits("/player_api.php"), 1);
    EXPECT_EQ(server.hits("/"), 0) << "a quick first answer spares the other candidates";
    EXPECT_FALSE(PlaylistRepository::lastReachFailure());

    // A first answer after the stagger still counts, but the others were asked meanwhile.
    FakeResponse slow = FakeResponse::text("late", 404);
    // The delay runs on real time while the stagger runs on the app clock. After 200 ms the first
    // candidate is still unanswered and the stagger has not moved, so the test decides when the
    // others may start.
    slow.delayBeforeHeadersMs = 1'500;
    server.route("/player_api.php", slow);
    server.resetCounts();
    auto out = start(m_repo->providerReachable(row));
    settle(200);
    EXPECT_EQ(server.hits("/"), 0) << "the others wait for the stagger";
    // Moving by exactly the stagger releases the other candidates while the slow answer is still
    // on its way, which gives the single hit on "/" checked below.
    m_clock->advance(PlaylistRepository::kReachStaggerMs);
    QDeadlineTimer deadline(10'000);
    while (!out->done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(out->value.value_or(false));
    EXPECT_EQ(server.hits("/"), 1);

    Playlist empty;
    empty.id = u"e"_s;
    EXPECT_TRUE(onRealTime(m_repo->providerReachable(empty))->value.value_or(false))
        << "an empty address counts as reachable";
}

TEST_F(PlaylistRepositoryTest, UnreachableProviderLeavesANoteWithoutTheLogin) {
    const QString base = deadBase();
    storedXtream(u"dead"_s, base);
    Playlist row = *ok(m_db->playlistById(u"dead"_s));
    // Both checks are started for the same playlist before either can finish, and each caller has
    // to get its own negative answer.
    auto first = start(m_repo->providerReachable(row));
    auto shared = start(m_repo->providerReachable(row));
    // Asks after the first wait for the host's start spacing on the app clock.
    for (int i = 0; i < 200 && !(first->done && shared->done); ++i) {
        // Real time lets the refused connections come back, and the clock step opens the next
        // start slot. The loop allows up to 200 steps of 250 ms, which is 50 s on the app clock.
        settle(20);
        m_clock->advance(250);
    }
    ASSERT_TRUE(first->done && shared->done);
    EXPECT_FALSE(first->value.value_or(true));
    EXPECT_FALSE(shared->value.value_or(true));
    const auto note = PlaylistRepository::lastReachFailure();
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->startsWith(u"127.0.0.1: http/player_api.php: "_s)) << note->toStdString();
    // Three separators mean four parts, one for each candidate address that was tried.
    EXPECT_EQ(note->count(u" | "_s), 3) << note->toStdString();
    EXPECT_FALSE(note->contains(QString::fromStdString(kUser)));
}

// The host guard is the process's and outlives the repository: a reach check still waiting for its
// start slot when the repository goes asks nothing of the gone repository's network afterwards.
TEST_F(PlaylistRepositoryTest, AReachCheckWaitingOnTheHostWhenTheRepositoryGoesEndsQuietly) {
    FakeHttpServer server;
    server.route("/player_api.php", FakeResponse::text("missing", 404));
    Playlist first;
    first.id = u"a"_s;
    first.serverUrl = QString::fromStdString(server.baseUrl());
    // The copy keeps the address and takes another id, so it is a check of its own that has to
    // queue at the same host's guard.
    Playlist second = first;
    second.id = u"b"_s;
    auto answered = start(m_repo->providerReachable(first));
    auto waiting = start(m_repo->providerReachable(second));
    // Only real time passes here. With the app clock standing still, the first check can be
    // answered while the second stays in front of its start slot.
    for (int i = 0; i < 200 && !answered->done; ++i) settle(20);
    ASSERT_TRUE(answered->done && answered->value.value_or(false));
    ASSERT_FALSE(waiting->done) << "the second check waits for the host's start spacing";
    // The second task is suspended at this point, and it resumes only when the clock moves below,
    // after its repository has been destroyed.
    m_repo.reset();
    for (int i = 0; i < 40 && !waiting->done; ++i) {
        m_clock->advance(250);
        settle(20);
    }
    EXPECT_TRUE(waiting->done);
    // The abandoned check ends as unreachable. It neither hangs nor reports the host as up,
    // although the server is still running.
    EXPECT_FALSE(waiting->value.value_or(true));
    EXPECT_EQ(server.hits("/player_api.php"), 1) << "only the first check reached the host";
}

// A backend whose writes of one key fail, recording the order in which calls reach it.
class FlakyBackend final : public SecureBackend {
public:
    QStringList calls;
    bool refuseEveryWrite{false};
    QCoro::Task<std::optional<QString>> read(QString key) override {
        calls << u"read "_s + key;
        // A missing key comes back as a present but empty text, not as nullopt. Reading a login
        // has to treat both as no login, which the read after the removal relies on.
        co_return m_inner.values().value(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        calls << u"write "_s + key;
        // The call is recorded before the refusal, so a failed write still shows its place in the
        // order.
        if (refuseEveryWrite || key.endsWith(u"broken"_s)) throw SecureStoreError("store refused");
        co_await m_inner.write(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        calls << u"remove "_s + key;
        co_await m_inner.remove(key);
    }
    QCoro::Task<QMap<QString, QString>> readAll() override { co_return m_inner.values(); }
    QCoro::Task<> deleteAll() override { co_await m_inner.deleteAll(); }

private:
    MemorySecureBackend m_inner;
};

TEST_F(PlaylistRepositoryTest, SecureStoreQueueKeepsItsOrderAfterAnError) {
    auto flaky = std::make_shared<FlakyBackend>();
    const SerialSecureStorage store(flaky);
    // The repository gets the same store the test writes to, so its reads line up in one queue
    // with the direct calls.
    PlaylistRepository repo(*m_db, store);
    // All five calls are started without waiting for one another. The read must see the value of
    // the write queued before it, the refused write in between must not stop the queue, and the
    // second read must come after the removal.
    auto a = start(
        store.write(PlaylistRepository::secretKey(u"a"_s), XtreamCreds{u"u"_s, u"p"_s, std::nullopt}.toJson()));
    auto broken = start(store.write(PlaylistRepository::secretKey(u"broken"_s), u"{}"_s));
    auto readA = start(repo.getCreds(u"a"_s));
    auto removeA = start(store.remove(PlaylistRepository::secretKey(u"a"_s)));
    auto readAgain = start(repo.getCreds(u"a"_s));
    for (auto* done : {&a->done, &broken->done, &readA->done, &removeA->done, &readAgain->done})
        ASSERT_TRUE(drive(*m_clock, [done] { return *done; }));
    EXPECT_TRUE(broken->error) << "the failure reaches its own caller";
    EXPECT_FALSE(readA->error);
    ASSERT_TRUE(readA->value && *readA->value);
    EXPECT_EQ((*readA->value)->username, u"u"_s);
    EXPECT_FALSE(readAgain->value && *readAgain->value);
    EXPECT_EQ(flaky->calls,
              (QStringList{u"write playlist_secret_a"_s, u"write playlist_secret_broken"_s, u"read playlist_secret_a"_s,
                           u"remove playlist_secret_a"_s, u"read playlist_secret_a"_s}));
}

TEST_F(PlaylistRepositoryTest, AKeyringThatRefusesTheLoginLeavesNoPlaylistBehind) {
    auto refusing = std::make_shared<FlakyBackend>();
    // This store exists but refuses, which is a plain failure. It differs from a store that is not
    // there at all, where logins are kept in memory for the run.
    refusing->refuseEveryWrite = true;
    PlaylistRepository repo(*m_db, SerialSecureStorage(refusing));
    auto p = panel();
    fails(repo.addM3u(u"List"_s, u"http://lists.test/a.m3u"_s, std::nullopt));
    // The panel accepts this login, so the failure can only come from the refused write, after the
    // provider has already said yes.
    fails(repo.addXtream(u"Panel"_s, p->base(), QString::fromStdString(kUser), QString::fromStdString(kPass)));
    // The list stays empty, so nothing shows a playlist whose login is missing.
    EXPECT_TRUE(ok(m_db->allPlaylists()).empty());
}

// A store that is not there at all (no keyring on this desktop).
class AbsentBackend final : public SecureBackend {
public:
    QCoro::Task<std::optional<QString>> read(QString) override {
        // The co_return after the throw is never reached, but it makes the function a coroutine.
        // The error is therefore delivered to whoever awaits the task and does not escape from the
        // call itself.
        absent();
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override {
        absent();
        co_return;
    }
    QCoro::Task<> remove(QString) override {
        absent();
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        absent();
        co_return QMap<QString, QString>{};
    }
    QCoro::Task<> deleteAll() override {
        absent();
        co_return;
    }

private:
    // The exception type is what tells a missing keyring from a store that refuses a write. A
    // plain SecureStoreError makes adding a playlist fail.
    static void absent() { throw SecureStoreUnavailable("no keyring"); }
};

// Without a keyring, logins live in this run's memory: a second playlist can be added beside the
// first (the clash check reads the first one's login), each is found, edits stay in memory, a
// deletion forgets it, and a later run (the memory gone) finds the login missing.
TEST_F(PlaylistRepositoryTest, WithoutAKeyringLoginsLiveForThisRunOnly) {
    // Logins kept for the run belong to the class, not to a repository, so whatever an earlier
    // test left has to go first.
    PlaylistRepository::forgetLoginsOfThisRun();
    PlaylistRepository repo(*m_db, SerialSecureStorage(std::make_shared<AbsentBackend>()));
    auto p = panel();
    const Playlist list = ok(repo.addM3u(u"List"_s, u"http://lists.test/a.m3u"_s, std::nullopt));
    const Playlist xtream = ok(
        repo.addXtream(u"Panel"_s, p->base(), QString::fromStdString(kUser), QString::fromStdString(kPass)));
    for (const Playlist& row : {list, xtream}) {
        EXPECT_TRUE(PlaylistRepository::loginKeptForThisRunOnly(row.id));
        // Both flags are set: the login is there, and it did not come from a keyring.
        const LoginLookup found = ok(repo.findLogin(row));
        EXPECT_TRUE(found.found && found.noKeyring) << row.name.toStdString();
    }
    EXPECT_EQ(ok(repo.getCreds(xtream.id))->password, QString::fromStdString(kPass));
    EXPECT_EQ(ok(repo.resolveXtreamConfig(xtream))->username, QString::fromStdString(kUser));
    ok(repo.updateM3u(list.id, u"List"_s, u"http://lists.test/b.m3u"_s, std::nullopt));
    EXPECT_EQ(ok(repo.getCreds(list.id))->m3uUrl, u"http://lists.test/b.m3u"_s);
    // One line for each login that went to memory: the two playlists added and the edit of the
    // first.
    EXPECT_EQ(logged(u"login_store="_s), 3) << m_log.join(u"\n"_s).toStdString();
    EXPECT_EQ(logged(u"missing=\"system keyring\""_s), 3);

    ok(repo.remove(list.id));
    EXPECT_FALSE(ok(repo.byId(list.id)));
    EXPECT_FALSE(PlaylistRepository::loginKeptForThisRunOnly(list.id));

    // Stands in for a restart. The row of the Xtream playlist is still in the database, but its
    // login is gone, and noKeyring gives the reason for that.
    PlaylistRepository::forgetLoginsOfThisRun();
    const LoginLookup later = ok(repo.findLogin(xtream));
    EXPECT_FALSE(later.found);
    EXPECT_TRUE(later.noKeyring);
    EXPECT_FALSE(ok(repo.getCreds(xtream.id)));
    // With a keyring, only an entry that holds the login counts.
    ok(m_backend->write(PlaylistRepository::secretKey(u"x"_s), XtreamCreds{u""_s, u"p"_s, std::nullopt}.toJson()));
    // An entry with an empty username parses, yet it does not count as a login that was found.
    EXPECT_FALSE(ok(m_repo->findLogin(Playlist{u"x"_s, u"X"_s, u"xtream"_s})).found);
    EXPECT_TRUE(ok(m_repo->findLogin(storedXtream(u"y"_s, p->base()))).found);
}

TEST_F(PlaylistRepositoryTest, M3uChannelCountAndItsErrors) {
    FakeHttpServer server;
    server.route("/list.m3u",
                 FakeResponse::text("#EXTM3U\n#EXTINF:-1,One\nhttp://h/1.ts\n#EXTINF:-1,Two\nhttp://h/2.ts\n"));
    server.route("/gone.m3u", FakeResponse::text("", 404));
    server.route("/broken.m3u", FakeResponse::text("", 503));
    EXPECT_EQ(onRealTime(PlaylistRepository::probeM3uChannelCount(server.url(u"/list.m3u"_s).toString()))->value, 2);
    auto count = [&](const QString& path) {
        return onRealTime(PlaylistRepository::probeM3uChannelCount(server.url(path).toString()));
    };
    // The messages depend on how the download failed: a 404 gets its own text, a 503 the general
    // one for a bad status, and a connection that fails or times out a third.
    const Thrown missing = thrown(count(u"/gone.m3u"_s)->error);
    EXPECT_EQ(missing.kind, XtreamErrorKind::network);
    EXPECT_EQ(missing.message, u"Playlist file was not found (HTTP 404)"_s);
    EXPECT_EQ(thrown(count(u"/broken.m3u"_s)->error).message, u"Playlist file did not download"_s);
    EXPECT_EQ(thrown(onRealTime(PlaylistRepository::probeM3uChannelCount(deadBase() + u"/x.m3u"_s))->error).message,
              u"Could not fetch the playlist file"_s);
    // A server that never answers is given up on after 30 s of the app clock.
    FakeResponse hung = FakeResponse::text("#EXTM3U\n");
    // The answer is held back for 5 s of real time, while the test waits only about 200 ms. A
    // finished task therefore shows that the timeout ended it and not the server.
    hung.delayBeforeHeadersMs = 5'000;
    server.route("/slow.m3u", hung);
    auto slow = start(PlaylistRepository::probeM3uChannelCount(server.url(u"/slow.m3u"_s).toString()));
    // Gives the request time to start before the clock jumps. The second wait lets the timeout
    // reach the task.
    settle(100);
    m_clock->advance(PlaylistRepository::kM3uTimeoutMs);
    settle(100);
    ASSERT_TRUE(slow->done);
    EXPECT_EQ(thrown(slow->error).message, u"Could not fetch the playlist file"_s);
    server.stop();
}

} // namespace
