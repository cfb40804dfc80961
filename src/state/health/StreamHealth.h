#pragma once

// Which films and episodes failed to play, how often and how, so that lists can leave dead streams
// out for a while. The player reports one failure or one success per playback; the memory lives
// in the preference "stream_health_v1" (at most 1,000 records, none older than 45 days at start)
// and the keys whose cooldown runs form a set that lists watch.

#include "state/cells/Cell.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace tarvo {
class Preferences;
}

namespace tarvo::state {

inline const QString kStreamHealthPrefKey = QStringLiteral("stream_health_v1");
inline constexpr int kStreamHealthMaxRecords = 1'000;
inline constexpr int kStreamHealthMaxFails = 6;
inline constexpr qint64 kStreamHealthMaxAgeMs = 45LL * 24 * 3600 * 1000;

// kind + "|" + playlist id ("" when none) + "|" + item id: "movie|p42|1234".
[[nodiscard]] QString streamHealthKey(const QString& id, const std::optional<QString>& playlistId, const QString& kind);

struct StreamHealth {
    int f{1};                          // failures, 1 to 6
    qint64 t{0};                       // the last failure, epoch ms
    QString k{QStringLiteral("dead")}; // "unsupported", "timeout", "froze" or "dead"
    [[nodiscard]] QJsonObject toJson() const;
    // Throws when "f" or "t" is there but not a number.
    [[nodiscard]] static StreamHealth fromJson(const QJsonObject& o);
    friend bool operator==(const StreamHealth&, const StreamHealth&) = default;
};

// How long a record keeps its stream out of the lists: 30 days for an unsupported stream, else
// 6 h after one failure, 24 h after two, 72 h after three or more.
[[nodiscard]] qint64 cooldownForMs(int fails, const QString& kind);

// Insertion-ordered.
using StreamHealthMap = QList<std::pair<QString, StreamHealth>>;

// The records read from a stored text as of `nowMs`: records 45 days old or older are left out,
// records stamped in the future are taken as made now. None when the text is not a JSON object or
// a record is malformed (the whole load is abandoned).
[[nodiscard]] std::optional<StreamHealthMap> decodeStreamHealth(const QString& stored, qint64 nowMs);

class StreamHealthNotifier : public Notifier {
    Q_OBJECT
public:
    // `prefs` null keeps the memory for the run only.
    explicit StreamHealthNotifier(Preferences* prefs, QObject* parent = nullptr);

    [[nodiscard]] const StreamHealthMap& state() const { return m_state; }
    [[nodiscard]] std::optional<StreamHealth> recordOf(const QString& key) const;
    [[nodiscard]] bool loaded() const { return m_loaded; }

    void recordFailure(const QString& key, const QString& kind);
    void recordSuccess(const QString& key);
    void clear();
    // Reads the stored records once (the cell does it on the next turn; a change before that reads
    // them first, so no change is written over the stored memory). Records already held are newer
    // than the stored ones and are kept over them.
    void load();

private:
    void replace(StreamHealthMap next);
    void persist() const;

    Preferences* m_prefs{nullptr};
    StreamHealthMap m_state;
    bool m_loaded{false};
};

extern const NotifierProvider<StreamHealthNotifier> streamHealthProvider;

// The keys whose cooldown runs now; computed again when the health changes and when the earliest
// running cooldown ends.
[[nodiscard]] QSet<QString> suppressedKeysOf(const StreamHealthMap& map, qint64 nowMs);
// The earliest end of a cooldown still ahead of `nowMs`.
[[nodiscard]] std::optional<qint64> nextCooldownEnd(const StreamHealthMap& map, qint64 nowMs);
extern const Provider<QSet<QString>> suppressedStreamIdsProvider;

} // namespace tarvo::state
