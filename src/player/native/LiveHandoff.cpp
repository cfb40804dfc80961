/*
 * Keeps the one process-wide record of a parked player and lets a single path claim its token:
 * take() hands it to the adopting side, while releaseParked() and the expiry timer send it to the
 * native release. These paths clear the record before a release call starts, so a second one finds
 * nothing. The state has no lock, so callers must share one thread.
 */
#include "player/native/LiveHandoff.h"

#include "player/DecoderBarrier.h"
#include "player/native/NativeExoPlayerEngine.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QCoreApplication>

namespace tarvo::player {

namespace {

struct ParkedLive {
    quint64 serial{0};
    QString token;
    QString url;
    std::optional<QString> contentId;
    QString playlistId;
    Clock::TimerId expiry{0};
};

// `serials` is incremented before use, so the first park gets 1 and 0 stays free to mean "no
// park".
struct Registry {
    std::optional<ParkedLive> current;
    std::optional<qint64> lastReleaseMs;
    quint64 serials{0};
};

Registry& registry() {
    static Registry r;
    return r;
}

QCoro::Task<> releaseToken(QString token) {
    QCoro::Task<bool> releasing = NativeExoPlayerEngine::releaseHandoff(std::move(token));
    co_await std::move(releasing);
}

void expire(quint64 serial) {
    auto& r = registry();
    // A timer that belongs to an earlier park must not drop the one that replaced it.
    if (!r.current || r.current->serial != serial) return;
    const QString token = r.current->token;
    r.current.reset();
    log::line(u"HANDOFF", QStringLiteral("not adopted within 5s — released"));
    LiveHandoff::noteRelease();
    [[maybe_unused]] auto releasing = releaseToken(token);
}

} // namespace

QCoro::Task<std::optional<QString>> LiveHandoff::park(NativeExoPlayerEngine* engine, QString playlistId, QString url,
                                                      std::optional<QString> contentId) {
    QCoro::Task<> releasing = releaseParked();
    // The single slot has to be empty before the engine parks, or the earlier token would be
    // overwritten without a release.
    co_await std::move(releasing);
    if (!engine) co_return std::nullopt;
    QCoro::Task<std::optional<QString>> parking = engine->park();
    const std::optional<QString> token = co_await std::move(parking);
    if (!token) co_return std::nullopt;
    auto& r = registry();
    const quint64 serial = ++r.serials;
    ParkedLive parked{serial, *token, std::move(url), std::move(contentId), std::move(playlistId), 0};
    parked.expiry = Clock::instance().callLater(kParkLifetimeMs, QCoreApplication::instance(),
                                                [serial] { expire(serial); });
    r.current = std::move(parked);
    co_return token;
}

std::optional<QString> LiveHandoff::take(const QString& url) {
    auto& r = registry();
    // The address must match exactly; on a mismatch the park stays, with its timer still running.
    if (!r.current || r.current->url != url) return std::nullopt;
    Clock::instance().cancel(r.current->expiry);
    const QString token = r.current->token;
    r.current.reset();
    return token;
}

bool LiveHandoff::isParkedFor(const QString& contentId, const QString& playlistId) {
    const auto& park = registry().current;
    // A park without a content id matches no id, not even an empty one.
    if (!park || park->contentId != contentId) return false;
    const QString mine = park->playlistId.trimmed();
    const QString theirs = playlistId.trimmed();
    // Playlists "7" and " 7 " match, as do "" and "7"; "7" and "8" do not.
    return mine.isEmpty() || theirs.isEmpty() || mine == theirs;
}

bool LiveHandoff::hasPark() { return registry().current.has_value(); }

quint64 LiveHandoff::currentPark() { return registry().current ? registry().current->serial : 0; }

QCoro::Task<> LiveHandoff::releaseParked() {
    auto& r = registry();
    if (!r.current) co_return;
    Clock::instance().cancel(r.current->expiry);
    const QString token = r.current->token;
    r.current.reset();
    QCoro::Task<bool> releasing = NativeExoPlayerEngine::releaseHandoff(token);
    co_await std::move(releasing);
}

QCoro::Task<> LiveHandoff::releaseIfStill(quint64 park) {
    if (park == 0 || currentPark() != park) co_return;
    QCoro::Task<> releasing = releaseParked();
    co_await std::move(releasing);
}

bool LiveHandoff::releasedRecently() {
    const auto& last = registry().lastReleaseMs;
    return last && Clock::instance().monotonicMs() - *last < kRecentReleaseMs;
}

void LiveHandoff::noteRelease() {
    registry().lastReleaseMs = Clock::instance().monotonicMs();
    markDecoderDisposed();
}

void LiveHandoff::resetForTest() {
    auto& r = registry();
    // Serials restart at 1 after the reset, so a timer left running could expire a later test's
    // park with the same number.
    if (r.current) Clock::instance().cancel(r.current->expiry);
    r = Registry{};
}

} // namespace tarvo::player
