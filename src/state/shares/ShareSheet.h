#pragma once

// Sharing an item with friends: what a share sends, and the share-with-friends sheet, which the
// friends subsystem installs over `shareToFriendSheetProvider`. Until it does, nothing opens.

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

using ShareToFriendSheet = std::function<void(ShareableContent)>;
extern const Provider<ShareToFriendSheet> shareToFriendSheetProvider;

// Opens the share sheet for `content`. Adult content is not shared: `say` gets the text key
// "share_adult_blocked" instead and no sheet opens.
inline void showShareToFriendSheet(Container& container, ShareableContent content,
                                   const std::function<void(const QString& key)>& say) {
    if (content.extra.value(QStringLiteral("isAdult")).toBool()) {
        if (say) say(QStringLiteral("share_adult_blocked"));
        return;
    }
    const ShareToFriendSheet sheet = container.read(shareToFriendSheetProvider);
    if (sheet) sheet(std::move(content));
}

} // namespace tarvo::state
