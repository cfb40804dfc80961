#pragma once

// How a channel looks without a usable logo: its caption, colour, initials and the faint
// pictogram that drifts on its tile. Everything derives from the name so a channel keeps the
// same look in the avatar, the live tile and every later session.

#include <QColor>
#include <QString>

#include <functional>

namespace tarvo::ui {

// "UK - BBC One" → "BBC One": a two- or three-letter country prefix before "-" or "|".
[[nodiscard]] QString stripCountry(const QString& name);
// h = h × 31 + u over UTF-16 code units, wrapping at 32 bits and kept to 31.
[[nodiscard]] quint32 channelNameHash(const QString& name);
// 182 + hash mod 56: cyan to blue.
[[nodiscard]] int channelHue(const QString& name);
[[nodiscard]] QColor channelColor(const QString& name);
// c moved `fraction` of the way toward black.
[[nodiscard]] QColor towardBlack(const QColor& c, double fraction);
// One or two upper-case letters; "?" when the name has no letters or digits.
[[nodiscard]] QString channelAvatarInitials(const QString& name);

// Picks an index below `bound`; the genre rows that choose at random call it.
using PickIndex = std::function<int(int bound)>;
// Material icon name of the pictogram for a channel name. `pick` defaults to an unseeded
// generator, so names in the random rows may get another icon each time.
[[nodiscard]] QString channelGenreIcon(const QString& name, const PickIndex& pick = {});

struct MotifMotion {
    double phase{0}; // radians, [0, 2π)
    double ax{0};    // px, [-10, 10)
    double ay{0};    // px, [-8, 8)
    double rot{0};   // radians, [-0.18, 0.18)
    int periodMs{5000};
};
[[nodiscard]] MotifMotion motifMotionFor(const QString& name);

} // namespace tarvo::ui
