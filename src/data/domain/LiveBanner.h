#pragma once

#include <QString>

#include <optional>

namespace tarvo {

// The kind of backdrop the home screen's live banner shows for what is on.
enum class LiveBannerCategory {
    general = 0,
    sport = 1,
    news = 2,
    moviesDrama = 3,
    kidsFamily = 4,
    documentaryNature = 5,
    musicEntertainment = 6,
    lifestyleFoodTravel = 7,
};

// "LiveBannerCategory.sport"
[[nodiscard]] QString toString(LiveBannerCategory category);

// The programme on now decides first (title, then description), then the channel (its name
// unless it is a mixed broadcaster, then its category text); `general` when nothing matches.
[[nodiscard]] LiveBannerCategory classifyLiveBanner(const std::optional<QString>& channelName,
                                                    const std::optional<QString>& categoryText,
                                                    const std::optional<QString>& programmeDescription,
                                                    const std::optional<QString>& programmeTitle);

// Short upper-case letters and digits drawn in place of a missing logo ("Sky Sports 1" → SKY1).
[[nodiscard]] std::optional<QString> channelInitials(const std::optional<QString>& name);

namespace banner_detail {
// Lower-case words and digits separated by single spaces, with one space at each end.
[[nodiscard]] QString normalise(const std::optional<QString>& text);
} // namespace banner_detail

} // namespace tarvo
