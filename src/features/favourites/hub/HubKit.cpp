/*
 * Small calculations shared by the hub's lists: keys and rail names, label texts, card heights,
 * the column grid and the arrow key moves in it. They work from their arguments, the translations
 * and the theme's text styles and keep no state between calls. Text sizes feed into the card
 * heights, so a larger text scale makes cards taller but not wider. The HubRules methods forward
 * to these functions and unpack struct results into variant maps.
 */
#include "features/favourites/hub/HubKit.h"

#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoType.h"
#include "data/domain/TitleMatch.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

// A missing playlist and an empty one give the same key: content 42 becomes |42 without a playlist
// and p1|42 in playlist p1.
QString hubKey(const std::optional<QString>& playlistId, const QString& contentId) {
    return playlistId.value_or(QString()) + u'|' + contentId;
}

QString hubTabName(HubTab tab) {
    switch (tab) {
    case HubTab::all: return u"all"_s;
    case HubTab::live: return u"live"_s;
    case HubTab::movies: return u"movies"_s;
    case HubTab::series: return u"series"_s;
    case HubTab::recordings: return u"recordings"_s;
    case HubTab::groups: return u"groups"_s;
    }
    return {};
}

// Only the live tab has a label key that differs from its name; its rail is still tab-live.
QString hubTabLabelKey(HubTab tab) { return tab == HubTab::live ? u"live_tv"_s : hubTabName(tab); }

QString hubTabRail(HubTab tab) { return u"tab-"_s + hubTabName(tab); }

// Types other than movie and series are counted as channels. The singular is used for exactly 1,
// so 0 takes the plural text.
QString groupCountLabel(const QString& contentType, int count) {
    struct Texts {
        QString many, one, manyEnglish, oneEnglish;
    };
    const Texts texts = contentType == u"movie"_s
                            ? Texts{u"count_movies"_s, u"count_movie_one"_s, u"{n} movies"_s, u"1 movie"_s}
                        : contentType == u"series"_s
                            ? Texts{u"count_shows"_s, u"count_show_one"_s, u"{n} shows"_s, u"1 show"_s}
                            : Texts{u"count_channels"_s, u"count_channel_one"_s, u"{n} channels"_s, u"1 channel"_s};
    const QString& key = count == 1 ? texts.one : texts.many;
    QString text = i18n::trKey(key);
    // The lookup answers the key itself when the language has no text for it.
    if (text == key) text = count == 1 ? texts.oneEnglish : texts.manyEnglish;
    // Texts without the placeholder, such as the English singulars, pass through unchanged.
    return text.replace(u"{n}"_s, QString::number(count));
}

// Removes a date and four-digit stamp, with an optional part number, only at the very end of the
// title. A title made of nothing else would become empty, so it is returned as it was.
QString recordingTitle(const QString& title) {
    static const QRegularExpression stamp(uR"(_\d{4}-\d{2}-\d{2}_\d{4}(_part\d+)?$)"_s);
    QString stripped = title;
    stripped.remove(stamp);
    stripped = stripped.trimmed();
    return stripped.isEmpty() ? title : stripped;
}

QString favouriteTitle(const QString& kind, const std::optional<QString>& name) {
    if (kind == u"movie"_s || kind == u"series"_s) return displayTitle(name);
    return name.value_or(QString());
}

// The year field wins over a year found in the name, and its first match counts: 1998/2001 gives
// 1998. A label of blanks counts as missing, and with neither part the result is empty.
std::optional<QString> posterSubtitle(const std::optional<QString>& label, const QString& name,
                                      const std::optional<QString>& year) {
    static const QRegularExpression yearPattern(uR"((?:19|20)\d{2})"_s);
    std::optional<QString> yearText;
    const QRegularExpressionMatch match = yearPattern.match(year.value_or(QString()));
    if (match.hasMatch()) yearText = match.captured(0);
    else if (const std::optional<int> fromName = yearOfTitle(name)) yearText = QString::number(*fromName);
    std::optional<QString> shownLabel;
    if (label && !label->trimmed().isEmpty()) shownLabel = label->trimmed();
    if (yearText && shownLabel) return *yearText + u" • "_s + *shownLabel;
    if (yearText) return yearText;
    return shownLabel;
}

// Sizes or factors of zero or less fall back to 14 and 1.2, which gives 16.8 at text scale 1 and
// 25.2 at 1.5.
double hubLineHeight(double fontSize, double lineHeightFactor, double textScale) {
    const double size = fontSize > 0 ? fontSize : 14;
    const double factor = lineHeightFactor > 0 ? lineHeightFactor : 1.2;
    return size * textScale * factor;
}

namespace {
double titleLine(double textScale) {
    const theme::TextStyle style = theme::TarvoType::titleMedium();
    return hubLineHeight(style.pixelSize, style.lineHeightFactor(), textScale);
}
double smallLine(double textScale) {
    const theme::TextStyle style = theme::TarvoType::bodySmall();
    return hubLineHeight(style.pixelSize, style.lineHeightFactor(), textScale);
}
} // namespace

double HubSizes::posterHeightFor(double width, double textScale) {
    // The sum below already holds lines of 20 and 16 for text scale 1, so only the growth is
    // added. At 1.5 this is 10 and 8, and a poster 112 wide goes from 218 to 236 high.
    const double grow14 = (14 * textScale - 14) * 20.0 / 14.0;
    const double grow12 = (12 * textScale - 12) * 16.0 / 12.0;
    return 1.5 * width + 6 + 8 + 20 + 16 + grow14 + grow12;
}

double HubSizes::liveHeightFor(double width, double textScale) {
    // A 16:9 picture, one title line and two small lines with fixed gaps; a width of 224 gives a
    // picture 126 high.
    return width * 9 / 16 + 8 + titleLine(textScale) + 2 + smallLine(textScale) + 2 + smallLine(textScale) + 6 + 3;
}

double HubSizes::recordingHeightFor(double width, double textScale) {
    return width * 9 / 16 + 8 + titleLine(textScale) + 2 + smallLine(textScale);
}

// The widths follow the interface scale alone. The group card has no text part in its height, so
// the text scale leaves it unchanged.
HubSizes HubSizes::of(double uiScale, double textScale) {
    const double card = 224 * uiScale;
    const double poster = 112 * uiScale;
    HubSizes sizes;
    sizes.liveWidth = card;
    sizes.liveHeight = liveHeightFor(card, textScale);
    sizes.posterWidth = poster;
    sizes.posterHeight = posterHeightFor(poster, textScale);
    sizes.recordingWidth = card;
    sizes.recordingHeight = recordingHeightFor(card, textScale);
    sizes.groupWidth = card;
    sizes.groupHeight = card * 9 / 16;
    return sizes;
}

// Fits as many columns as the minimum width allows, then widens the tiles up to the maximum. Width
// 1000, tiles 200 to 220 and spacing 20 give 4 columns; 235 would fit, 220 is used, and the
// remaining 60 becomes the right inset.
HubGridLayout hubGridLayout(double innerWidth, double minTile, double maxTile, double spacing) {
    const double w = std::max(0.0, innerWidth);
    HubGridLayout layout;
    // One spacing is added to the width because n tiles have only n - 1 gaps. At least one column
    // remains, so the division below cannot be by zero.
    layout.columns = std::max(1, int(std::floor((w + spacing) / (std::max(1.0, minTile) + spacing))));
    const double fitted = (w - (layout.columns - 1) * spacing) / layout.columns;
    layout.tileWidth = std::min(fitted, maxTile);
    layout.extraRightInset = std::max(0.0, w - (layout.columns * layout.tileWidth + (layout.columns - 1) * spacing));
    return layout;
}

// Answers where an arrow key leads in a grid filled row by row. An index outside the list or
// another key gives the default answer. Left and Right stop at the row's ends and do not wrap.
GridKeyAnswer hubGridKey(int index, int count, int columns, int qtKey) {
    if (index < 0 || index >= count) return {};
    const int c = std::max(1, columns);
    const int column = index % c;
    switch (qtKey) {
    case Qt::Key_Right:
        if (column == c - 1 || index == count - 1) return {GridKeyResult::stay, index};
        return {GridKeyResult::move, index + 1};
    case Qt::Key_Left:
        if (column == 0) return {GridKeyResult::stay, index};
        return {GridKeyResult::move, index - 1};
    case Qt::Key_Down: {
        const int below = index + c;
        if (below < count) return {GridKeyResult::move, below};
        const int last = count - 1;
        // With no card straight below, Down goes to the last card if that is in a lower row. With
        // 10 cards in 4 columns, index 7 moves to 9, while index 8 is already in the last row and
        // stays.
        if (last / c <= index / c) return {GridKeyResult::stay, index};
        return {GridKeyResult::move, last};
    }
    case Qt::Key_Up:
        // The top row has no target of its own: -1 goes with upEdge, so the caller decides where
        // the focus leaves the grid.
        if (index - c < 0) return {GridKeyResult::upEdge, -1};
        return {GridKeyResult::move, index - c};
    default: return {};
    }
}

QVariantMap HubRules::gridLayout(double innerWidth, double minTile, double maxTile) {
    const HubGridLayout layout = hubGridLayout(innerWidth, minTile, maxTile);
    return {{u"columns"_s, layout.columns},
            {u"tileWidth"_s, layout.tileWidth},
            {u"extraRightInset"_s, layout.extraRightInset}};
}

QVariantMap HubRules::gridKey(int index, int count, int columns, int qtKey) {
    const GridKeyAnswer answer = hubGridKey(index, count, columns, qtKey);
    return {{u"result"_s, int(answer.result)}, {u"target"_s, answer.target}};
}

QString HubRules::countLabel(const QString& contentType, int count) { return groupCountLabel(contentType, count); }

double HubRules::posterHeightFor(double width) { return HubSizes::posterHeightFor(width); }
double HubRules::liveHeightFor(double width) { return HubSizes::liveHeightFor(width); }
double HubRules::recordingHeightFor(double width) { return HubSizes::recordingHeightFor(width); }

// Margins are a share of the screen on a TV and zero elsewhere. At 1920 by 1080 they are 48 left
// and right, 21.6 at the top and 32.4 at the bottom.
QVariantMap HubRules::overscan(double width, double height, bool tv) {
    if (!tv) return {{u"left"_s, 0}, {u"top"_s, 0}, {u"right"_s, 0}, {u"bottom"_s, 0}};
    return {{u"left"_s, width * 0.025},
            {u"top"_s, height * 0.02},
            {u"right"_s, width * 0.025},
            {u"bottom"_s, height * 0.03}};
}

} // namespace tarvo::features::favourites
