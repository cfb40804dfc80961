#pragma once

// The subtitle choices remembered per show, for the whole run.
//
// A choice is "__off__" (subtitles off), "__on__" (the first track) or a language as a track
// reports it, matched without regard to case. Choices are keyed by show (`showKey`): every
// episode of a series shares one key, each film and each channel has its own. At most 300 shows
// are kept; the show stored first goes first, however recently its choice changed. The map is
// stored in full, as JSON text in the order the shows were first stored, under
// "subtitle_choice_by_show_v1".
//
// The preferences store answers from memory, so `load` never waits. A choice stored before the
// first load reads the stored map first and adds to it: the stored choices are never replaced by
// a map that lacks them. Main thread only.

#include "core/Preferences.h"
#include "player/PlayerTypes.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarvo::features::player {

class SubtitlePrefs {
public:
    static constexpr qsizetype kMaxShows = 300;
    static inline const QString kOff = QStringLiteral("__off__");
    static inline const QString kOn = QStringLiteral("__on__");
    static inline const QString kStoreKey = QStringLiteral("subtitle_choice_by_show_v1");
    static inline const QString kGlobalKey = QStringLiteral("preferred_subtitle_choice");

    explicit SubtitlePrefs(Preferences& store) : m_store(store) {}

    // Reads the stored choices once; later calls do nothing. An unreadable or malformed map
    // leaves no choice remembered.
    void load();
    // The choice for a show: "__on__" while `alwaysOn`, else the show's own, else "__off__" when
    // that is the stored global choice, else none.
    [[nodiscard]] std::optional<QString> choiceFor(const QString& key) const;
    // Remembers a choice and stores the whole map; a failed write keeps it for this run.
    void setFor(const QString& key, const QString& choice);

    [[nodiscard]] static QString showKey(const std::optional<QString>& contentId,
                                         const std::optional<QString>& playlistId,
                                         const std::optional<QString>& seriesId);

    [[nodiscard]] bool alwaysOn() const { return m_alwaysOn; }
    void setAlwaysOn(bool on) { m_alwaysOn = on; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    // The remembered shows, oldest first.
    [[nodiscard]] const QStringList& order() const { return m_order; }

private:
    void save();

    Preferences& m_store;
    bool m_loaded{false};
    bool m_alwaysOn{false};
    std::optional<QString> m_global;
    QHash<QString, QString> m_byShow;
    QStringList m_order;
};

// What the stored choice asks of the engine once the subtitle tracks are known.
struct SubtitlePick {
    // Leave the engine's own subtitle state alone.
    bool keep{false};
    // The track to select; none (with `keep` false) switches subtitles off.
    std::optional<tarvo::player::SubtitleTrackInfo> track;
};

// `choice` applied to `tracks`: nothing without tracks; none or "__off__" switches off, "__on__"
// takes the first track, a language the first track of that language; a language no track has
// keeps the engine's choice on a live item and takes the first track on anything else.
[[nodiscard]] SubtitlePick pickSubtitle(const std::optional<QString>& choice,
                                        const QList<tarvo::player::SubtitleTrackInfo>& tracks, bool live);

// The process's subtitle choices, over the preferences store.
extern const state::Provider<std::shared_ptr<SubtitlePrefs>> subtitlePrefsProvider;

} // namespace tarvo::features::player
