/*
 * Keeps playlist colours and icons in the preference store and serves them as cells. The writers
 * trim the id, skip a blank one, change the store and then call a hook: local edits call
 * onPlaylistStyleChanged, styles from another device onRemotePlaylistStyleApplied. On the reading
 * side, two cells hold all stored choices under one prefix each and are invalidated by the store's
 * valueChanged signal; the cells per playlist look up their own id in those maps.
 */
#include "state/app/PlaylistStyles.h"

#include "state/hidden/HiddenKeys.h"

namespace tarvo::state {

namespace {

const QString kColourPrefix = QStringLiteral("playlist_colour_");
const QString kIconPrefix = QStringLiteral("playlist_icon_");

QHash<QString, int> storedUnder(const Preferences* prefs, const QString& prefix) {
    QHash<QString, int> out;
    if (!prefs) return out;
    const QStringList keys = prefs->keys();
    for (const QString& key : keys) {
        if (!key.startsWith(prefix)) continue;
        const auto v = prefs->value(key);
        // One value that is not a whole number, or is above the int range, voids the whole map,
        // whereas a negative number only drops its own key. With 3 under one key and 2.5 under
        // another the result is empty; with 3 and -1 it holds just the 3.
        if (!v || !v->isDouble()) return {};
        const double d = v->toDouble();
        if (d != static_cast<double>(static_cast<qint64>(d)) || d > std::numeric_limits<int>::max()) return {};
        if (d >= 0) out.insert(key.mid(prefix.size()), static_cast<int>(d));
    }
    return out;
}

void storeChoice(Preferences* prefs, const QString& key, std::optional<int> value) {
    if (!prefs) return;
    if (value && *value >= 0) prefs->setValue(key, *value);
    else prefs->remove(key);
}

void styleChanged() {
    if (onPlaylistStyleChanged) onPlaylistStyleChanged();
}

} // namespace

QString playlistColourPrefKey(const QString& playlistId) { return kColourPrefix + playlistId; }
QString playlistIconPrefKey(const QString& playlistId) { return kIconPrefix + playlistId; }

QHash<QString, int> allPlaylistColours(const Preferences* prefs) { return storedUnder(prefs, kColourPrefix); }
QHash<QString, int> allPlaylistIcons(const Preferences* prefs) { return storedUnder(prefs, kIconPrefix); }

// Unlike an icon, a colour is stored as given; storedUnder leaves a negative one out when reading.
// The hook is called even without a store.
void setPlaylistColour(Preferences* prefs, const QString& playlistId, std::optional<int> colour) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) return;
    if (prefs) {
        if (colour) prefs->setValue(playlistColourPrefKey(id), *colour);
        else prefs->remove(playlistColourPrefKey(id));
    }
    styleChanged();
}

void setPlaylistIcon(Preferences* prefs, const QString& playlistId, std::optional<int> icon) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) return;
    storeChoice(prefs, playlistIconPrefKey(id), icon);
    styleChanged();
}

void applyRemotePlaylistStyle(Preferences* prefs, const QString& playlistId, std::optional<int> colour,
                              std::optional<int> icon) {
    const QString id = playlistId.trimmed();
    if (id.isEmpty()) return;
    storeChoice(prefs, playlistColourPrefKey(id), colour);
    storeChoice(prefs, playlistIconPrefKey(id), icon);
    if (onRemotePlaylistStyleApplied) onRemotePlaylistStyleApplied();
}

// Going through the setters calls onPlaylistStyleChanged twice, once for each choice, unless the
// id is blank.
void forgetPlaylistColour(Preferences* prefs, const QString& playlistId) {
    setPlaylistColour(prefs, playlistId, std::nullopt);
    setPlaylistIcon(prefs, playlistId, std::nullopt);
}

PlaylistCleanup playlistCleanupOver(Preferences* prefs) {
    PlaylistCleanup cleanup;
    if (!prefs) return cleanup;
    cleanup.clearHiddenSets = [prefs](const QString& id) { clearHiddenSetsForPlaylist(*prefs, id); };
    cleanup.forgetColour = [prefs](const QString& id) { forgetPlaylistColour(prefs, id); };
    return cleanup;
}

QHash<QString, int> readStyleOverrides(Ref& ref, const QString& prefix, const Provider<QHash<QString, int>>& self) {
    Preferences* prefs = ref.watch(preferencesProvider);
    if (!prefs) return {};
    // The signal can arrive after the container is gone, hence the weak pointer. The provider is
    // captured by reference, so it must outlive the connection, as the namespace-level constants
    // passed below do.
    QPointer<Container> container = &ref.container();
    const auto watching = QObject::connect(prefs, &Preferences::valueChanged, prefs,
                                           [container, prefix, &self](const QString& key) {
                                               if (container && key.startsWith(prefix)) container->invalidate(self);
                                           });
    // Each rebuild connects again, so the old connection is dropped on disposal; otherwise
    // connections would pile up and one change would invalidate the cell several times.
    ref.onDispose([watching] { QObject::disconnect(watching); });
    return storedUnder(prefs, prefix);
}

int playlistColourIndexOf(Ref& ref, const QString& playlistId) {
    const QString id = playlistId.trimmed();
    const auto& chosen = ref.watch(playlistColourOverridesProvider);
    // Wrapping brings a stored number into range: with twelve colours, 14 gives 2. The map has no
    // negative entries, so the remainder is not negative either.
    if (const auto it = chosen.constFind(id); it != chosen.constEnd()) return *it % kPlaylistColourCount;
    const auto* playlists = ref.watch(playlistsProvider).value();
    if (!playlists) return 0;
    return derivedPlaylistColour(id, *playlists);
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<QHash<QString, int>> playlistColourOverridesProvider{
    "playlistColourOverridesProvider", [](Ref& ref) {
        return readStyleOverrides(ref, QStringLiteral("playlist_colour_"), playlistColourOverridesProvider);
    }};

const Provider<QHash<QString, int>> playlistIconOverridesProvider{
    "playlistIconOverridesProvider",
    [](Ref& ref) { return readStyleOverrides(ref, QStringLiteral("playlist_icon_"), playlistIconOverridesProvider); }};

const Family<QString, Provider<int>> playlistColourIndexProvider{
    "playlistColourIndexProvider", [](const QString& playlistId) {
        return [playlistId](Ref& ref) { return playlistColourIndexOf(ref, playlistId); };
    }};

const Family<QString, Provider<std::optional<int>>> playlistIconProvider{
    "playlistIconProvider", [](const QString& playlistId) {
        return [id = playlistId.trimmed()](Ref& ref) -> std::optional<int> {
            const auto& icons = ref.watch(playlistIconOverridesProvider);
            const auto it = icons.constFind(id);
            // An icon past the end counts as no icon, whereas a colour wraps around: 126 is kept,
            // 127 gives none.
            if (it == icons.constEnd() || *it >= kPlaylistIconCount) return std::nullopt;
            return *it;
        };
    }};

} // namespace tarvo::state
