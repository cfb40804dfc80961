#include "data/repositories/M3uCategoryRekey.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/m3u/M3uParser.h"
#include "data/sources/Completion.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <exception>
#include <stdexcept>

namespace tarvo {

namespace {

// The rule category ids were made by before every script kept its letters: lower case, and every
// run of characters other than a–z and 0–9 one "_". Only for finding what was stored under it.
QString legacyM3uCategoryId(const QString& groupTitle) {
    static const QRegularExpression nonAlnum(QStringLiteral("[^a-z0-9]+"));
    const QString title = groupTitle.trimmed();
    if (title.isEmpty()) return QStringLiteral("ungrouped");
    return title.toLower().replace(nonAlnum, QStringLiteral("_"));
}

// Where the state layer keeps the hidden live category sets (state/hidden/HiddenKeys.h: the base
// key, "::", the playlist id; the bare base key is the legacy set of every playlist).
const QString kHiddenLiveCategoriesKey = QStringLiteral("hidden_live_categories");
const QString kHiddenScopeSeparator = QStringLiteral("::");

std::optional<QStringList> storedIdList(const Preferences& prefs, const QString& key) {
    const std::optional<QJsonValue> value = prefs.value(key);
    if (!value || !value->isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : value->toArray())
        if (item.isString()) out << item.toString();
    return out;
}

// The runs in progress, by database and playlist: a second repository of the playlist waits for
// the first instead of re-keying beside it.
QHash<QString, Signal>& runningRekeys() {
    static QHash<QString, Signal> running;
    return running;
}

void restoreHiddenSets(Preferences& prefs, const std::vector<PreferenceRekey>& written) {
    for (const PreferenceRekey& p : written) {
        // Only what still holds the rewrite: a change made meanwhile stays.
        if (prefs.value(p.key) != std::optional<QJsonValue>(p.after)) continue;
        if (p.before) prefs.setValue(p.key, *p.before);
        else prefs.remove(p.key);
    }
}

} // namespace

QHash<QString, QStringList> m3uCategoryRekeyMap(const QStringList& groupTitles) {
    QHash<QString, QStringList> map;
    for (const QString& title : groupTitles) {
        QStringList& news = map[legacyM3uCategoryId(title)];
        const QString id = m3uCategoryId(title);
        if (!news.contains(id)) news << id;
    }
    for (auto it = map.begin(); it != map.end();) {
        if (it->size() == 1 && it->first() == it.key()) it = map.erase(it);
        else ++it;
    }
    return map;
}

QStringList rekeyedCategoryIds(const QStringList& ids, const QHash<QString, QStringList>& newIds) {
    QStringList out;
    out.reserve(ids.size());
    const auto add = [&out](const QString& id) {
        if (!out.contains(id)) out << id;
    };
    for (const QString& id : ids) {
        const auto found = newIds.constFind(id);
        if (found == newIds.constEnd()) {
            add(id);
            continue;
        }
        for (const QString& next : *found) add(next);
    }
    return out;
}

std::vector<PreferenceRekey> hiddenCategoryRekeys(const Preferences& prefs, const QString& playlistId,
                                                  const QHash<QString, QStringList>& newIds) {
    std::vector<PreferenceRekey> out;
    if (playlistId.isEmpty() || newIds.isEmpty()) return out;
    const QString key = kHiddenLiveCategoriesKey + kHiddenScopeSeparator + playlistId;
    std::optional<QStringList> ids = storedIdList(prefs, key);
    const bool own = ids.has_value();
    if (!own) ids = storedIdList(prefs, kHiddenLiveCategoriesKey);
    if (!ids || ids->isEmpty()) return out;
    const QStringList next = rekeyedCategoryIds(*ids, newIds);
    if (next == *ids) return out;
    out.push_back({key, own ? prefs.value(key) : std::nullopt, QJsonArray::fromStringList(next)});
    return out;
}

QCoro::Task<bool> rekeyM3uCategoryIds(QPointer<db::AppDatabase> database, QString playlistId, QStringList groupTitles,
                                      db::CategoryRekey::ItemCategories categoriesOf) {
    if (!database || playlistId.isEmpty()) co_return false;
    const QString runKey = QString::number(quintptr(database.data()), 16) + u':' + playlistId;
    while (runningRekeys().contains(runKey)) {
        const Signal other = runningRekeys().value(runKey);
        auto waiting = other.wait();
        co_await waiting;
    }
    Signal finished;
    runningRekeys().insert(runKey, finished);
    Preferences* prefs = nullptr;
    std::vector<PreferenceRekey> written;
    bool rekeyed = false;
    try {
        if (!database) throw db::DatabaseClosedError();
        auto asking = database->categoryRekeyPending(playlistId);
        const bool pending = co_await std::move(asking);
        if (pending) {
            prefs = &Preferences::instance();
            db::CategoryRekey rekey{m3uCategoryRekeyMap(groupTitles), std::move(categoriesOf)};
            // The preferences go first: should the process end before the rows are written, the
            // next load finds the set already re-keyed (re-keying it again changes nothing) and
            // does the rows.
            written = hiddenCategoryRekeys(*prefs, playlistId, rekey.newIds);
            bool onDisk = true;
            for (const PreferenceRekey& p : written) onDisk = prefs->setValue(p.key, p.after) && onDisk;
            if (!onDisk) throw std::runtime_error("the hidden category set could not be saved");
            if (!database) throw db::DatabaseClosedError();
            const int groups = int(rekey.newIds.size());
            auto writing = database->rekeyCategories(playlistId, std::move(rekey));
            const db::CategoryRekeyReport report = co_await std::move(writing);
            if (!report.ran) {
                // Done meanwhile (or the playlist is gone): the set is left as that run left it.
                restoreHiddenSets(*prefs, written);
            } else {
                rekeyed = true;
                log::line(u"M3U", {{u"category_ids_rekeyed", playlistId},
                                   {u"old_ids", QString::number(groups)},
                                   {u"rows", QString::number(report.rows)},
                                   {u"orders", QString::number(report.orders)},
                                   {u"hidden_sets", QString::number(written.size())}});
            }
        }
    } catch (...) {
        log::caught(u"M3uCategoryRekey");
        if (prefs) restoreHiddenSets(*prefs, written);
    }
    runningRekeys().remove(runKey);
    finished.resolve(Done{});
    co_return rekeyed;
}

} // namespace tarvo
