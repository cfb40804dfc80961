#pragma once

#include <QString>

#include <optional>

namespace tarvo::player {

enum class PcPlayerAction { playPause, seekBack, seekForward, volumeUp, volumeDown, mute, fullscreen };

[[nodiscard]] QString toString(PcPlayerAction action);

// `key` is a Qt::Key. `focusOnPlayer`: the player's own surface (not one of its buttons) has focus.
[[nodiscard]] std::optional<PcPlayerAction> pcPlayerActionFor(int key, bool seekable, bool modifier,
                                                              bool focusOnPlayer);
// None while a dialog, sheet or the player's guide is open (`blocked`).
[[nodiscard]] std::optional<PcPlayerAction> pcPlayerKeyAction(int key, bool seekable, bool blocked, bool modifier,
                                                              bool focusOnPlayer);

// The volume of the whole run, shared by every player screen; never stored.
class PcVolume {
public:
    constexpr PcVolume() = default;
    constexpr PcVolume(int level, bool muted) : m_level(level < 0 ? 0 : level > 100 ? 100 : level), m_muted(muted) {}

    [[nodiscard]] int level() const { return m_level; }
    [[nodiscard]] bool muted() const { return m_muted; }
    // What the engine plays at: 0 while muted.
    [[nodiscard]] int effectiveLevel() const { return m_muted ? 0 : m_level; }
    // Material icon name for the badge.
    [[nodiscard]] QString iconName() const;

    [[nodiscard]] PcVolume up() const { return {m_level + 5, false}; }
    [[nodiscard]] PcVolume down() const { return {m_level - 5, false}; }
    [[nodiscard]] PcVolume toggleMute() const;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const PcVolume&, const PcVolume&) = default;

    [[nodiscard]] static PcVolume session();
    static void setSession(PcVolume volume);

private:
    int m_level{100};
    bool m_muted{false};
};

} // namespace tarvo::player
