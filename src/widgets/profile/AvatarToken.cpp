/*
 * Writes and reads the colon-separated avatar token and fills the two picker models from the same
 * tables. `look` is the tolerant reader behind `describe` and keeps an unknown icon name, whereas
 * `choiceFrom` serves the editor and accepts known icons only. Colour indexes are wrapped both
 * when a token is written and when it is read, so a wrapped index can be used on the colour table
 * directly.
 */
#include "widgets/profile/AvatarToken.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui {

namespace {

// Expects text already trimmed by the caller; a blank name arrives here empty and becomes "?".
QString firstLetterUpper(const QString& trimmed) {
    if (trimmed.isEmpty()) return u"?"_s;
    // One code point, so a letter outside the basic plane stays whole; the simple case
    // mapping keeps it one character ("ß" stays "ß" rather than becoming "SS").
    const char32_t cp = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1
                            ? QChar::surrogateToUcs4(trimmed.at(0), trimmed.at(1))
                            : char32_t(trimmed.at(0).unicode());
    const char32_t upper = QChar::toUpper(cp);
    return QString::fromUcs4(&upper, 1);
}

// Text that is not a whole number counts as colour 0, so a damaged colour part still gives a
// usable index.
int colourPart(const QString& part) {
    bool ok = false;
    const int n = part.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

const std::array<QColor, AvatarToken::kColourCount>& AvatarToken::colours() {
    static const std::array<QColor, kColourCount> table{
        QColor(0x0064D2), QColor(0x1DB954), QColor(0xE53935), QColor(0xFFB020), QColor(0x8E44AD), QColor(0x16A085),
        QColor(0xE91E63), QColor(0x3498DB), QColor(0xE67E22), QColor(0x2ECC71), QColor(0x9B59B6), QColor(0x34495E)};
    return table;
}

// Tokens store the left name and pictures draw the right one, so the drawn icon can change without
// touching stored tokens, while renaming a left entry would make existing tokens unknown.
const std::array<AvatarIcon, 12>& AvatarToken::iconTable() {
    static const std::array<AvatarIcon, 12> table{{{"star", "star"},
                                                   {"fox", "pets"},
                                                   {"rocket", "rocket_launch"},
                                                   {"heart", "favorite"},
                                                   {"bolt", "bolt"},
                                                   {"movie", "movie"},
                                                   {"music", "music_note"},
                                                   {"game", "sports_esports"},
                                                   {"kid", "child_care"},
                                                   {"ghost", "face"},
                                                   {"crown", "workspace_premium"},
                                                   {"globe", "public"}}};
    return table;
}

// The second modulo handles negatives: -1 gives -1, then 11, then 11; 14 gives 2.
int AvatarToken::wrapColour(int index) { return ((index % kColourCount) + kColourCount) % kColourCount; }

// For example, " anna" with colour 14 gives "letter:A:2".
QString AvatarToken::letterToken(const QString& name, int colour) {
    return u"letter:"_s + firstLetterUpper(name.trimmed()) + u':' + QString::number(wrapColour(colour));
}

QString AvatarToken::iconToken(const QString& icon, int colour) {
    return u"icon:"_s + icon + u':' + QString::number(wrapColour(colour));
}

bool AvatarToken::isKnownIcon(const QString& name) {
    for (const AvatarIcon& icon : iconTable())
        if (name == QLatin1String(icon.name)) return true;
    return false;
}

QString AvatarToken::materialIcon(const QString& name) {
    for (const AvatarIcon& icon : iconTable())
        if (name == QLatin1String(icon.name)) return QString::fromLatin1(icon.material);
    return u"person"_s;
}

AvatarLook AvatarToken::look(const QString& token) {
    AvatarLook out;
    const QStringList parts = token.split(u':');
    // Too few parts leave the defaults: kind `other`, colour 0. Parts after the third are ignored.
    if (parts.size() < 3) return out;
    // Set before the kind is known, so a token of an unknown kind still carries its colour here,
    // though `describe` leaves it out.
    out.colour = wrapColour(colourPart(parts[2]));
    // "letter::14" therefore reads as the letter "?" with colour 2.
    if (parts[0] == u"letter") {
        out.kind = AvatarLook::Kind::letter;
        out.letter = parts[1].isEmpty() ? u"?"_s : parts[1];
    } else if (parts[0] == u"icon") {
        out.kind = AvatarLook::Kind::icon;
        out.icon = parts[1];
    }
    return out;
}

// `current` is a copy that is changed and returned. A letter token updates only the colour, so the
// icon fields stay as the caller passed them.
AvatarChoice AvatarToken::choiceFrom(const QString& token, AvatarChoice current) {
    const QStringList parts = token.split(u':');
    if (parts.size() < 3) return current;
    // Wrapped at once so the colour picker shows the colour the token stands for.
    current.colour = wrapColour(colourPart(parts[2]));
    if (parts[0] == u"icon" && isKnownIcon(parts[1])) {
        current.useIcon = true;
        current.icon = parts[1];
    }
    return current;
}

QVariantMap AvatarToken::describe(const QString& token) const {
    const AvatarLook l = look(token);
    QVariantMap out;
    switch (l.kind) {
    case AvatarLook::Kind::letter: out.insert(u"kind"_s, u"letter"_s); break;
    case AvatarLook::Kind::icon: out.insert(u"kind"_s, u"icon"_s); break;
    case AvatarLook::Kind::other: out.insert(u"kind"_s, u"other"_s); break;
    }
    out.insert(u"letter"_s, l.letter);
    // The icon entry is always filled, with "person" for letters and unknown kinds, so the picture
    // always has a name to draw.
    out.insert(u"icon"_s, l.kind == AvatarLook::Kind::icon ? materialIcon(l.icon) : u"person"_s);
    // Leaving the key out is what makes the colour undefined in QML.
    if (l.kind != AvatarLook::Kind::other) out.insert(u"colour"_s, colours()[std::size_t(l.colour)]);
    return out;
}

AvatarToken::AvatarToken(QObject* parent) : QObject(parent) {
    std::vector<AvatarColourRow> colourRows;
    // The row's index is the size before it is added, so rows count 0 to 11 in step with the
    // colour part of a token.
    for (const QColor& c : colours()) colourRows.push_back({static_cast<int>(colourRows.size()), c});
    m_colours.setRows(std::move(colourRows));
    std::vector<AvatarIconRow> iconRows;
    for (const AvatarIcon& icon : iconTable())
        iconRows.push_back({QString::fromLatin1(icon.name), QString::fromLatin1(icon.material)});
    m_icons.setRows(std::move(iconRows));
}

} // namespace tarvo::ui
