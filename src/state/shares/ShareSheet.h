#pragma once

// Sharing an item with friends: what a share sends, the builders that turn a channel, film or
// series into it, and the share-with-friends sheet, which the friends feature installs over
// `shareToFriendSheetProvider`. Until it does, nothing opens.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tarvo::state {

struct ShareableContent {
    QString kind;
    QString referenceId;
    QString title;
    std::optional<QString> logoUrl;
    QVariantMap extra;
};

// The programme on air as a share carries it: "progTitle" (trimmed, at most 120 characters),
// "progStart" and "progEnd" (whole epoch seconds); empty without a programme or a title.
[[nodiscard]] QVariantMap epgSnapshot(const std::optional<EpgProgramme>& programme);
// A channel: its adult flag, its guide id and category when set, and the programme on air.
[[nodiscard]] ShareableContent shareableFromChannel(const LiveChannel& channel,
                                                    const std::optional<EpgProgramme>& nowOn = std::nullopt);
// A film: "tmdb" above 0, "year", "categoryId" and "containerExt" when set.
[[nodiscard]] ShareableContent shareableFromMovie(const Movie& movie);
// A series: "tmdb" above 0, "year" and "categoryId" when set.
[[nodiscard]] ShareableContent shareableFromSeries(const Series& series);

// Says a translated text where the share was asked for (a snack bar of that page).
using ShareSay = std::function<void(const QString& text)>;
using ShareToFriendSheet = std::function<void(ShareableContent, ShareSay)>;
extern const Provider<ShareToFriendSheet> shareToFriendSheetProvider;

// Adult content is never sent: flagged adult (true or 1; the texts "true" and "1" do not count
// here), titled adult, or filed in one of the active playlist's adult categories.
[[nodiscard]] bool shareIsAdultToSend(Container& container, const ShareableContent& content);

// Opens the share sheet for `content`. Adult content is not shared: `say` gets the translated
// "share_adult_blocked" instead and no sheet opens.
void showShareToFriendSheet(Container& container, ShareableContent content, const ShareSay& say);

} // namespace tarvo::state
