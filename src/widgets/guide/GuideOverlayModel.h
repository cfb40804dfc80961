#pragma once

// The guide overlay's rules, apart from its drawing: which columns a screen width shows and how
// wide they are, the marks and action chips of a programme row, the scroll offsets that keep the
// focused rows in view, and the navigation model its hosts move its inputs by. Pure functions.

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace tarvo::ui {

// Compared by position: categories 0, channels 1, programmes 2, dates 3.
enum class GuidePane : std::uint8_t { categories = 0, channels = 1, programmes = 2, dates = 3 };

// Below this width only one column is shown.
inline constexpr double kGuideNarrowWidth = 600;
inline constexpr double kGuideColumnGap = 8;
inline constexpr double kGuideCategoryRow = 40;
inline constexpr double kGuideChannelRow = 64;
inline constexpr double kGuideProgrammeRow = 62;
inline constexpr int kGuideLogoSpan = 50;

struct GuideColumns {
    bool categories{false};
    bool channels{false};
    bool schedule{false};
    double categoryWidth{0}; // 0: takes the whole width (narrow) or not shown
    double channelWidth{0};
    double scheduleWidth{0};
};

// The columns of a screen `width` px wide with `pane` focused.
[[nodiscard]] GuideColumns guideColumns(double width, GuidePane pane);

// The channel the schedule column shows: the focused index clamped to the list, the first for
// the search row (-1); -1 when there are no channels.
[[nodiscard]] int guideScheduleChannel(int focusedChannel, int channelCount);
// The positions whose logos are asked for: [from, to) around the focused channel.
struct GuideSpan {
    int from{0};
    int to{0};
};
[[nodiscard]] GuideSpan guideLogoSpan(int focusedChannel, int channelCount);

// The offset that brings row `focused` (minus `lead` rows) to the top, clamped to 0 and `extent`.
[[nodiscard]] double guideScrollOffset(int focused, int lead, double rowHeight, double extent);

enum class GuideTiming : std::uint8_t { past, current, future };
[[nodiscard]] GuideTiming guideTiming(const QDateTime& start, const QDateTime& end, const QDateTime& now);

// The elapsed fraction 0..1 of a programme in whole seconds; none (-1) when it lasts under 1 s.
[[nodiscard]] double guideProgress(const QDateTime& start, const QDateTime& end, const QDateTime& now);

enum class GuideChip : std::uint8_t { none, watch, remind, cancelReminder, record, stop, cancelBooking };

struct GuideRowChips {
    GuideChip first{GuideChip::none};
    GuideChip second{GuideChip::none};
};

struct GuideRowFacts {
    GuideTiming timing{GuideTiming::future};
    bool booked{false};
    bool reminded{false}; // its slot key is among the reminder slots (only future rows show it)
    bool recordingNow{false};
    bool recordingOffered{false};
    bool reminderCancel{true};
};

// The chips under a focused row: none for a past one.
[[nodiscard]] GuideRowChips guideRowChips(const GuideRowFacts& facts);
[[nodiscard]] QString guideChipLabel(GuideChip chip);

// ---- the navigation model -----------------------------------------------------------------------

struct GuideNav {
    GuidePane pane{GuidePane::channels};
    GuidePane remembered{GuidePane::programmes}; // where Down from the dates row goes back to
    int category{0};                             // -1: the category search row
    int channel{0};                              // -1: the channel search row
    int day{0};                                  // 0..6
    int programme{0};
    int action{0}; // 0 or 1
    friend bool operator==(const GuideNav&, const GuideNav&) = default;
};

struct GuideNavFacts {
    int categories{0};
    int channels{0};
    int programmes{0}; // of the schedule channel's chosen day
    bool recordingOffered{false};
    bool searchRows{true}; // false in the player: no search rows, Right on the first chip always reaches the second
};

enum class GuideMove : std::uint8_t { up, down, left, right, ok, nextDay, previousDay, back };

enum class GuideNavEffect : std::uint8_t {
    none,
    close,
    editCategorySearch,
    openCategory, // switch to the focused source (the focus moves to channels)
    editChannelSearch,
    playChannel,
    runChip, // the highlighted chip of the focused programme
};

struct GuideNavOutcome {
    GuideNav nav;
    GuideNavEffect effect{GuideNavEffect::none};
};

[[nodiscard]] GuideNavOutcome guideNavigate(const GuideNav& nav, GuideMove move, const GuideNavFacts& facts);

} // namespace tarvo::ui
