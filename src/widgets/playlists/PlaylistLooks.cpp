/*
 * Turns the small numbers that stand for a playlist's colour and icon into what is drawn. The two
 * lookups treat a bad number differently: a colour index wraps, so there is a colour for every
 * integer, while an icon index outside the list gives an empty name. Both tables are static and
 * shared by all callers.
 */
#include "PlaylistLooks.h"

#include <array>

namespace tarvo::ui {

QColor playlistColour(int index) {
    static constexpr std::array<QRgb, kPlaylistColourCount> colours = {0xFFE53935, 0xFF1E88E5, 0xFF43A047, 0xFFFDD835,
                                                                       0xFF8E24AA, 0xFFFB8C00, 0xFFEC407A, 0xFF00ACC1,
                                                                       0xFF7CB342, 0xFF8D6E63, 0xFF9E9E9E, 0xFFFAFAFA};
    // C++ `%` keeps the sign of its left side, so one modulo is not enough: -1 % 12 is -1, adding
    // 12 gives 11, and the second modulo leaves 11. For 12 the steps give 0, 12, 0. Without this a
    // negative index would become a huge std::size_t below.
    const int i = ((index % kPlaylistColourCount) + kPlaylistColourCount) % kPlaylistColourCount;
    return QColor::fromRgba(colours[static_cast<std::size_t>(i)]);
}

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const QStringList& playlistIcons() {
    // Stored indexes point into this list, so its order is part of the stored data: append only.
    static const QStringList icons = [] {
        // The array takes its length from the names, so appending one needs no count changed here.
        const char* names[] = {
            "looks_one", "looks_two", "looks_3", "looks_4", "looks_5", "looks_6", "filter_7", "filter_8", "filter_9",
            "military_tech", "emoji_events", "workspace_premium", "star", "local_movies", "movie", "theaters",
            "live_tv", "tv", "ondemand_video", "video_collection", "smart_display", "subscriptions", "slideshow",
            "videocam", "camera_roll", "fastfood", "local_bar", "local_cafe", "emoji_food_beverage", "sports_soccer",
            "sports_basketball", "sports_football", "sports_tennis", "sports_cricket", "sports_motorsports",
            "newspaper", "child_care", "music_note", "mic", "radio", "menu_book", "science", "emoji_emotions", "pets",
            "public", "home", "flight", "favorite", "bolt", "rocket_launch", "local_fire_department", "shield", "key",
            "diamond", "paid", "4k" /* four_k: the font names it 4k */, "hd", "high_quality", "surround_sound",
            "closed_caption", "sports_baseball", "sports_golf", "sports_hockey", "sports_mma", "sports_rugby",
            "sports_volleyball", "sports_esports", "fitness_center", "surfing", "downhill_skiing", "directions_bike",
            "theater_comedy", "festival", "celebration", "nightlife", "casino", "auto_stories", "local_library",
            "history_edu", "headphones", "queue_music", "library_music", "podcasts", "album", "toys", "smart_toy",
            "family_restroom", "cake", "icecream", "restaurant", "local_pizza", "liquor", "sports_bar", "language",
            "map", "travel_explore", "place", "explore", "anchor", "park", "forest", "waves", "ac_unit", "wb_sunny",
            "nightlight", "satellite_alt", "router", "cast", "devices", "cloud", "wifi", "lock", "bookmark", "label",
            "flag", "verified", "auto_awesome", "whatshot", "category",
            // The last eight.
            "grade", "push_pin", "lightbulb", "palette", "spa", "hiking", "sailing", "pool"};
        QStringList out;
        for (const char* n : names) out << QString::fromLatin1(n);
        return out;
    }();
    return icons;
}

QString playlistIconName(std::optional<int> index) {
    // The empty optional is tested first because the other two tests dereference it, and the range
    // tests keep `at` within bounds. Index 0 is a real choice and gives "looks_one"; 8 gives
    // "filter_9".
    if (!index || *index < 0 || *index >= playlistIcons().size()) return {};
    return playlistIcons().at(*index);
}

} // namespace tarvo::ui
