#pragma once

// The keys of the guide inside the player: moving between its columns (categories, channels,
// programmes and the dates row), the day keys, and what the select keys ask for. Pure: the guide
// gives its cursor and what it shows, and carries out the outcome (closing, zapping, the source
// timer, recording and reminders).

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvo::features::player {

enum class GuidePane : std::uint8_t { categories, channels, programmes, dates };

// The guide's highlight.
struct GuideCursor {
    GuidePane pane{GuidePane::channels};
    GuidePane returnPane{GuidePane::channels}; // where Down from the dates row goes back to
    int source{0};
    int channel{0};
    int day{0}; // 0 today .. 6
    int programme{0};
    int action{0}; // 0 watch or remind, 1 record
    friend bool operator==(const GuideCursor&, const GuideCursor&) = default;
};

// What the guide shows at the cursor.
struct GuideFacts {
    int sources{0};
    int channels{0};   // of the zap context
    int programmes{0}; // of the highlighted channel on the highlighted day
    bool channelPlaying{false};
    // The highlighted programme.
    bool programmeScheduled{false};        // a recording of it is scheduled
    bool programmeOnNow{false};            // starts no later than now and ends after now
    bool programmeOnPlayingChannel{false}; // on the channel that is playing
};

enum class GuideEffect : std::uint8_t {
    none,
    restartSourceTimer,   // the source highlight moved; switch once it rests
    switchSourceNow,      // stop the source timer and switch to the highlighted source
    zapToChannel,         // close, then zap to the highlighted channel with the controls hidden
    cancelRecording,      // of the highlighted programme
    recordPlayingChannel, // close, then toggle recording of the channel playing
    switchAndRecord,      // switch to the programme's channel and record it
    scheduleRecording,    // of the highlighted programme
    remind,               // a reminder for the highlighted programme
};

struct GuideKeyOutcome {
    GuideCursor cursor;
    bool close{false};
    GuideEffect effect{GuideEffect::none};
    std::optional<int> announceDay; // the day changed: say it
};

inline constexpr int kGuideLastDay = 6;

// Every key is the guide's while it is open; keys with no use leave the cursor as it is.
[[nodiscard]] GuideKeyOutcome guideKey(int key, const GuideCursor& cursor, const GuideFacts& facts);

// "Today" (translated) for day 0, else the weekday, day and month of today plus `day`.
[[nodiscard]] QString guideDayName(int day, QDate today);

} // namespace tarvo::features::player
