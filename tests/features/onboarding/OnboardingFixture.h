#pragma once

// A state container over a private in-memory database and an in-memory secure store, installed
// as the app container for the screens under test.

#include "core/DesktopExit.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "data/sources/ProviderGuard.h"
#include "data/sources/XtreamApi.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo::test {

// The in-memory secure store, whose writes can be held back like a keyring that does not answer.
class HoldableSecureBackend final : public SecureBackend {
public:
    explicit HoldableSecureBackend(std::shared_ptr<MemorySecureBackend> inner) : m_inner(std::move(inner)) {}

    void holdWrites() {
        m_gate = Signal();
        m_held = true;
    }
    void releaseWrites() {
        m_held = false;
        m_gate.resolve(Done{});
    }
    [[nodiscard]] int heldWrites() const { return m_waiting; }

    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto r = m_inner->read(key);
        co_return co_await r;
    }
    QCoro::Task<> write(QString key, QString value) override {
        if (m_held) {
            const Signal gate = m_gate;
            ++m_waiting;
            auto wait = gate.wait();
            co_await wait;
            --m_waiting;
        }
        auto w = m_inner->write(key, value);
        co_await w;
    }
    QCoro::Task<> remove(QString key) override {
        auto r = m_inner->remove(key);
        co_await r;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        auto r = m_inner->readAll();
        co_return co_await r;
    }
    QCoro::Task<> deleteAll() override {
        auto d = m_inner->deleteAll();
        co_await d;
    }

private:
    std::shared_ptr<MemorySecureBackend> m_inner;
    Signal m_gate;
    bool m_held{false};
    int m_waiting{0};
};

// Runs the event loop until `done()`. Whenever no provider request is on the wire, the fake
// clock moves on to its next timer when that falls due within `maxStepMs`: retry waits and
// start spacing pass at once, while the screen's own long limits pass only when a test moves
// the clock itself. False when `realTimeoutMs` of real time passed first.
inline bool driveUntil(FakeClock& clock, const std::function<bool()>& done, int realTimeoutMs = 20'000,
                       qint64 maxStepMs = 10'000) {
    QDeadlineTimer deadline(realTimeoutMs);
    while (!done()) {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) break;
        if (deadline.hasExpired()) return false;
        const qint64 next = clock.nextDueInMs();
        if (XtreamApi::requestsOnWire() == 0 && next >= 0 && next <= maxStepMs) {
            clock.advance(std::max<qint64>(0, next));
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::usleep(200);
        }
    }
    return true;
}

// Waits until `item`'s place in the window has stopped changing for `stableMs` (its layout and any
// scroll or size animation have finished), so the next key is judged against where things are.
inline bool placeSettles(const QQuickItem* item, int stableMs = 60, int timeoutMs = 3000) {
    if (!item) return false;
    QRectF last = QmlHarness::sceneRect(item);
    QElapsedTimer still;
    still.start();
    return waitUntil(
        [&] {
            const QRectF now = QmlHarness::sceneRect(item);
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= stableMs;
        },
        timeoutMs);
}

// How long something took on the fake clock.
struct Took {
    qint64 fakeMs{0};
};

class OnboardingFixture {
public:
    OnboardingFixture() {
        DesktopExit::reset();
        ProviderGuard::reset();
        // The language lookup lives for the whole process: give it a store that does too.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        Preferences::setInstance(prefs.get());
        // Fields are buttons with the built-in keyboard, as on a TV.
        prefs->setValue(QStringLiteral("use_own_keyboard"), true);
        container = std::make_unique<state::Container>();
        container->overrideValue(state::preferencesProvider, prefs.get());
        container->overrideWith(state::appDatabaseProvider, [](state::Ref& ref) {
            return state::openAppDatabase(ref, {QStringLiteral(":memory:")});
        });
        auto backend = store;
        container->overrideWith(state::playlistRepositoryProvider, [backend](state::Ref& ref) {
            auto database = ref.watch(state::appDatabaseProvider);
            return std::shared_ptr<PlaylistRepository>(new PlaylistRepository(*database, SerialSecureStorage(backend)),
                                                       [database](PlaylistRepository* p) { delete p; });
        });
        scope.emplace(container.get());
    }
    ~OnboardingFixture() {
        scope.reset();
        container.reset();
        Preferences::setInstance(nullptr);
        ProviderGuard::reset();
        DesktopExit::reset();
    }
    OnboardingFixture(const OnboardingFixture&) = delete;
    OnboardingFixture& operator=(const OnboardingFixture&) = delete;

    [[nodiscard]] db::AppDatabase& database() const { return *container->read(state::appDatabaseProvider); }
    [[nodiscard]] std::vector<db::Playlist> playlists() const { return await(database().allPlaylists()); }
    [[nodiscard]] std::vector<db::Profile> profiles() const { return await(database().allProfiles()); }

    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::shared_ptr<MemorySecureBackend> secrets = std::make_shared<MemorySecureBackend>();
    std::shared_ptr<HoldableSecureBackend> store = std::make_shared<HoldableSecureBackend>(secrets);
    std::unique_ptr<state::Container> container;
    std::optional<ui::ScopedAppContainer> scope;
};

} // namespace tarvo::test
