#pragma once

// The one-time re-key of an M3U playlist's stored category ids. The category id of a group title
// used to keep only a–z and 0–9, so titles in other scripts folded together ("日本" and "Новости"
// both into "_"); it now keeps the letters, marks and digits of every script (m3uCategoryId), and
// ASCII titles keep the ids they had. What a user set up under the old ids is carried over the
// first time the playlist's list is loaded (stored copy or download): the ids its group titles
// made under the old rule are mapped to the ids they make now, the rows of the database are
// re-keyed (db::CategoryRekey) and so is the playlist's hidden category set in the preferences.
// Xtream playlists are never touched: their ids come from the panel.

#include "data/database/CategoryRekey.h"

#include <QHash>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tarvo {

class Preferences;

namespace db {
class AppDatabase;
}

// Old id -> new ids of these group titles (see db::CategoryRekey::newIds).
[[nodiscard]] QHash<QString, QStringList> m3uCategoryRekeyMap(const QStringList& groupTitles);

// `ids` with each old id of the map replaced, where it stood, by the new ids it stands for; every
// id once, other ids as they were.
[[nodiscard]] QStringList rekeyedCategoryIds(const QStringList& ids, const QHash<QString, QStringList>& newIds);

// One preference the re-key rewrites, with what it held before (none: it was absent).
struct PreferenceRekey {
    QString key;
    std::optional<QJsonValue> before;
    QJsonValue after;
};

// The rewrite of the playlist's hidden live category set; none when it holds no old id. A
// playlist without a set of its own shows the legacy set of every playlist: it then gets its own,
// re-keyed (what the set would have taken over from the legacy one anyway).
[[nodiscard]] std::vector<PreferenceRekey> hiddenCategoryRekeys(const Preferences& prefs, const QString& playlistId,
                                                                const QHash<QString, QStringList>& newIds);

// Re-keys the playlist's stored ids from its list if it still waits for that: the hidden set
// first, then the database rows and the mark that it is done in one transaction on the database
// worker. Never throws: a failure is logged, the hidden set is put back and everything stays as it
// was, to be tried again when the list is next loaded. One run per playlist at a time. True when
// it re-keyed.
[[nodiscard]] QCoro::Task<bool> rekeyM3uCategoryIds(QPointer<db::AppDatabase> database, QString playlistId,
                                                    QStringList groupTitles,
                                                    db::CategoryRekey::ItemCategories categoriesOf);

} // namespace tarvo
