#pragma once

// A container with two playlists of this device: the active Xtream playlist "x" on the fake panel
// (with a login the state cells resolve) and an M3U playlist "m" served by a loopback server (no
// login). Every log line passes the production scrubber and is kept, so a test can check that no
// line carries the panel's login.

#include "core/Scrub.h"
#include "core/utils/Log.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/M3uContentRepository.h"
#include "fakes/FakeXtreamPanel.h"
#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <cstdlib>

#include <gtest/gtest.h>

namespace tarvo::test {

// Counts login lookups.
struct CountingPlaylistAccess : FakePlaylistAccess {
    int loginLookups{0};
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist) override {
        ++loginLookups;
        if (!logins.contains(playlist.id)) co_return std::nullopt;
        co_return logins.value(playlist.id);
    }
};

inline const std::string kHeaderedM3u = "#EXTM3U\n"
                                        "#EXTINF:-1 tvg-id=\"news\" group-title=\"News\",Local News\n"
                                        "#EXTVLCOPT:http-referrer=http://127.0.0.1/portal\n"
                                        "#EXTVLCOPT:http-user-agent=Receiver/2.1\n"
                                        "http://127.0.0.1:9/local/news.ts\n";

class PlaybackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log::setFilter([](const QString& text) { return scrubSecrets(text); });
        log::setSink([this](const QString& line) {
            logged << line;
            if (qEnvironmentVariableIsSet("PLAYBACK_TEST_LOG")) fprintf(stderr, "%s\n", qPrintable(line));
        });
        panel.setCredentials("viewer.k7", "s3cr3t-pw");
        m3uServer.route("/list.m3u", FakeResponse::text(kHeaderedM3u));
        access->logins.insert(QStringLiteral("x"), XtreamConfig{panel.base(), panel.password(), panel.username()});

        auto& c = fx.container;
        c.overrideWith(state::playlistAccessProvider, [this](state::Ref&) {
            return std::shared_ptr<state::PlaylistAccess>(access, [](state::PlaylistAccess*) {});
        });
        c.overrideWith(state::contentRepoForActivePlaylistProvider,
                       [this](std::shared_ptr<state::Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                           auto database = ref->read(state::appDatabaseProvider);
                           auto* api = new XtreamApi(panel.base(), panel.username(), panel.password());
                           co_return std::shared_ptr<ContentRepository>(
                               new ContentRepository(api, database.get(), QStringLiteral("xtream:x")),
                               [api, database](ContentRepository* r) {
                                   delete r;
                                   delete api;
                               });
                       });
        db::Playlist m3u = playlistRow(QStringLiteral("m"));
        m3u.type = QStringLiteral("m3u");
        fx.setPlaylists({playlistRow(QStringLiteral("x"), true, panel.base()), m3u});
        ASSERT_TRUE(waitUntil([&] { return c.read(state::contentRepoForActivePlaylistProvider).hasData(); }));
    }
    void TearDown() override {
        for (const QString& line : logged) {
            EXPECT_FALSE(line.contains(panel.username())) << line.toStdString();
            EXPECT_FALSE(line.contains(panel.password())) << line.toStdString();
        }
        log::setSink(nullptr);
        log::setFilter(nullptr);
    }

    state::Container& container() { return fx.container; }
    std::shared_ptr<ContentRepository> xtream() {
        return *container().read(state::contentRepoForActivePlaylistProvider).value();
    }
    // The M3U playlist's channels as its catalogue reads them from the loopback server.
    QList<LiveChannel> m3uChannels() {
        auto database = container().read(state::appDatabaseProvider);
        M3uContentRepository repo(database.get(), m3uServer.url(QStringLiteral("/list.m3u")).toString(),
                                  QStringLiteral("m3u:m"));
        QList<LiveChannel> out;
        for (const auto& ch : await(repo.liveStreams())) out.append(ch.withPlaylist(QStringLiteral("m")));
        return out;
    }
    // Awaits a task while the fake clock moves on in small steps (the provider guard paces its
    // requests on the clock).
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        std::optional<T> result;
        std::exception_ptr error;
        bool done = false;
        auto body = [](QCoro::Task<T> t, std::optional<T>& out, std::exception_ptr& err, bool& flag) -> QCoro::Task<> {
            try {
                out.emplace(co_await std::move(t));
            } catch (...) {
                err = std::current_exception();
            }
            flag = true;
        };
        auto running = body(std::move(task), result, error, done);
        if (!pumpUntil([&] { return done; })) std::abort(); // the task still refers to this frame
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
    // Runs the event loop and the fake clock until `done()` holds (false after 30 s of real time).
    bool pumpUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(30'000);
        while (!done()) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "gave up waiting";
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (done()) break;
            // No faster than real time, so the loopback answers beat the request time-outs.
            QThread::msleep(1);
            clock->advance(kPumpStepMs);
        }
        return true;
    }
    static constexpr qint64 kPumpStepMs = 1;

    ScopedFakeClock clock;
    FakeXtreamPanel panel;
    FakeHttpServer m3uServer;
    std::unique_ptr<CountingPlaylistAccess> ownedAccess = std::make_unique<CountingPlaylistAccess>();
    CountingPlaylistAccess* access = ownedAccess.get();
    QStringList logged;
    StateFixture fx;
};

} // namespace tarvo::test
