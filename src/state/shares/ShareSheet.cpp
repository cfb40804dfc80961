/*
 * Turns a channel, film or series into a ShareableContent and passes it to the installed share
 * sheet unless it counts as adult. The builders put optional details into `extra` under fixed keys
 * and leave out those that are not set. The adult check reads "isAdult" and "categoryId" back from
 * that map, so a key renamed in a builder must be renamed there too.
 */
#include "state/shares/ShareSheet.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/AdultContent.h"
#include "state/playback/ContentActions.h"

#include <QMetaType>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {
constexpr int kProgrammeTitleMax = 120;
} // namespace

QVariantMap epgSnapshot(const std::optional<EpgProgramme>& programme) {
    if (!programme) return {};
    // A title of spaces alone trims to empty and counts as none, which drops the start and end as
    // well.
    QString title = programme->title().trimmed();
    if (title.isEmpty()) return {};
    if (title.size() > kProgrammeTitleMax) title.truncate(kProgrammeTitleMax);
    return {{u"progTitle"_s, title},
            {u"progStart"_s, programme->start().toSecsSinceEpoch()},
            {u"progEnd"_s, programme->end().toSecsSinceEpoch()}};
}

ShareableContent shareableFromChannel(const LiveChannel& channel, const std::optional<EpgProgramme>& nowOn) {
    ShareableContent content{.kind = u"channel"_s,
                             .referenceId = channel.streamId(),
                             .title = channel.name(),
                             .logoUrl = channel.icon(),
                             .extra = {{u"isAdult"_s, channel.isAdult()}}};
    if (const auto epg = channel.epgChannelId(); epg && !epg->isEmpty()) content.extra.insert(u"epgId"_s, *epg);
    if (const auto category = channel.categoryId(); category && !category->isEmpty())
        content.extra.insert(u"categoryId"_s, *category);
    // Merges the programme's keys into the map; an empty snapshot adds nothing.
    content.extra.insert(epgSnapshot(nowOn));
    return content;
}

ShareableContent shareableFromMovie(const Movie& movie) {
    ShareableContent content{.kind = u"movie"_s,
                             .referenceId = movie.streamId(),
                             .title = movie.name(),
                             .logoUrl = movie.poster(),
                             .extra = {}};
    // No "isAdult" key is set for a film, so shareIsAdultToSend judges it by title and category.
    if (movie.tmdbId() && *movie.tmdbId() > 0) content.extra.insert(u"tmdb"_s, *movie.tmdbId());
    if (movie.year()) content.extra.insert(u"year"_s, *movie.year());
    if (movie.categoryId()) content.extra.insert(u"categoryId"_s, *movie.categoryId());
    if (movie.containerExtension()) content.extra.insert(u"containerExt"_s, *movie.containerExtension());
    return content;
}

ShareableContent shareableFromSeries(const Series& series) {
    ShareableContent content{.kind = u"series"_s,
                             .referenceId = series.seriesId(),
                             .title = series.name(),
                             .logoUrl = series.cover(),
                             .extra = {}};
    if (series.tmdbId() && *series.tmdbId() > 0) content.extra.insert(u"tmdb"_s, *series.tmdbId());
    if (series.year()) content.extra.insert(u"year"_s, *series.year());
    if (series.categoryId()) content.extra.insert(u"categoryId"_s, *series.categoryId());
    return content;
}

// The first hit among flag, title and category decides. A flag of false does not clear the item:
// the title and category are still tested.
bool shareIsAdultToSend(Container& container, const ShareableContent& content) {
    const QVariant flag = content.extra.value(u"isAdult"_s);
    if (flag.typeId() == QMetaType::Bool && flag.toBool()) return true;
    // A number counts when it equals 1, so 1 blocks and 2 does not. Strings are ruled out first
    // because the text "1" would also convert to 1.0.
    if (flag.typeId() != QMetaType::Bool && flag.typeId() != QMetaType::QString && flag.canConvert<double>() &&
        flag.toDouble() == 1.0)
        return true;
    if (isAdultItemTitle(content.title)) return true;
    const QVariant category = content.extra.value(u"categoryId"_s);
    if (!category.isValid() || category.isNull()) return false;
    const QString categoryId = category.toString();
    if (categoryId.isEmpty()) return false;
    return isAdultCategory(container, categoryId);
}

void showShareToFriendSheet(Container& container, ShareableContent content, const ShareSay& say) {
    // Must run before `content` is moved into the sheet below.
    if (shareIsAdultToSend(container, content)) {
        if (say) say(i18n::trKey(u"share_adult_blocked"_s));
        return;
    }
    const ShareToFriendSheet sheet = container.read(shareToFriendSheetProvider);
    // Calling an empty std::function throws, hence the test.
    if (sheet) sheet(std::move(content), say);
}

const Provider<ShareToFriendSheet> shareToFriendSheetProvider{
    "shareToFriendSheetProvider", [](Ref&) -> ShareToFriendSheet { return [](ShareableContent, ShareSay) {}; }};

} // namespace tarvo::state
