#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::player {

class NativeExoPlayerEngine;

// The process-wide registry of at most one parked native live player: the side that lets a live
// channel go (the live preview, or the full-screen player when it closes) parks it and gets a
// token; the side that takes over takes the token for the same address and adopts the player.
// A park nobody takes is released after 5 s. On the desktop nothing is ever parked.
class LiveHandoff {
public:
    static constexpr qint64 kParkLifetimeMs = 5'000;
    static constexpr qint64 kRecentReleaseMs = 1'500;

    // Releases any current park first, then asks the engine to park; the token, or none.
    static QCoro::Task<std::optional<QString>> park(NativeExoPlayerEngine* engine, QString playlistId, QString url,
                                                    std::optional<QString> contentId = {});
    // The parked player's token when it plays `url` (the park is then gone); else none.
    [[nodiscard]] static std::optional<QString> take(const QString& url);
    // A park of that stream; playlists compare only when both are given.
    [[nodiscard]] static bool isParkedFor(const QString& contentId, const QString& playlistId);
    [[nodiscard]] static bool hasPark();
    // The serial of the current park (0: none), for releaseIfStill.
    [[nodiscard]] static quint64 currentPark();
    static QCoro::Task<> releaseParked();
    static QCoro::Task<> releaseIfStill(quint64 park);
    // A release was confirmed less than 1.5 s ago.
    [[nodiscard]] static bool releasedRecently();
    // The native side confirmed a release just now.
    static void noteRelease();

    static void resetForTest();
};

} // namespace tarvo::player
