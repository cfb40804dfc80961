/*
 * Keeps the dialog's choices as a draft in memory and writes them out only on save. A new playlist
 * id replaces the whole draft with values read from the container, and the setters then change it
 * within fixed ranges. Saving hands copies of the draft to a coroutine, which writes colour and
 * icon first and awaits the rename last, with m_saving blocking a second save meanwhile.
 */
#include "features/playlists/PlaylistEditController.h"

#include "core/utils/Log.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "widgets/playlists/PlaylistLooks.h"

#include <algorithm>

namespace tarvo::ui {

PlaylistEditController::PlaylistEditController(QObject* parent) : PlaylistEditController(appContainer(), parent) {}

PlaylistEditController::PlaylistEditController(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_name(std::make_unique<TextController>()) {}

PlaylistEditController::~PlaylistEditController() = default;

void PlaylistEditController::setPlaylistId(const QString& id) {
    // Setting the same id again keeps the edits made so far instead of reloading over them.
    if (id == m_playlistId) return;
    m_playlistId = id;
    QString name;
    m_colour = 0;
    m_icon = -1;
    if (m_container && !id.trimmed().isEmpty()) {
        // A null list or an id not in it leaves the name empty; colour and icon are still looked
        // up by id.
        if (const auto* rows = m_container->read(state::playlistsProvider).value()) {
            const auto it = std::find_if(rows->begin(), rows->end(), [&](const db::Playlist& p) { return p.id == id; });
            if (it != rows->end()) name = it->name;
        }
        m_colour = m_container->read(state::playlistColourIndexProvider, id);
        m_icon = m_container->read(state::playlistIconProvider, id).value_or(-1);
    }
    m_name->setText(name.left(maxNameLength()));
    Q_EMIT playlistChanged();
    Q_EMIT choiceChanged();
}

void PlaylistEditController::setChosenColour(int index) {
    if (index < 0 || index >= kPlaylistColourCount || index == m_colour) return;
    m_colour = index;
    Q_EMIT choiceChanged();
}

void PlaylistEditController::setChosenIcon(int index) {
    // Unlike the colour, the icon accepts -1, the value for no icon.
    if (index < -1 || index >= kPlaylistIconCount || index == m_icon) return;
    m_icon = index;
    Q_EMIT choiceChanged();
}

QColor PlaylistEditController::chosenTone() const { return playlistColour(m_colour); }

QVariantList PlaylistEditController::colours() const {
    QVariantList out;
    for (int i = 0; i < kPlaylistColourCount; ++i) out << QVariant::fromValue(playlistColour(i));
    return out;
}

QStringList PlaylistEditController::icons() const { return playlistIcons(); }

bool PlaylistEditController::save() {
    const QString name = m_name->text().trimmed();
    if (m_saving || !m_container || name.isEmpty() || m_playlistId.trimmed().isEmpty()) return false;
    runSave(m_playlistId, name, m_colour, m_icon);
    return true;
}

QCoro::Task<> PlaylistEditController::runSave(QString id, QString name, int colour, int icon) {
    // Becomes null if the controller is destroyed while the rename is awaited; the members are
    // then left alone below.
    QPointer<PlaylistEditController> self(this);
    m_saving = true;
    Q_EMIT savingChanged();
    QPointer<state::Container> container = m_container;
    Preferences* prefs = container->read(state::preferencesProvider);
    // Colour and icon are stored before the rename, so they remain even when it throws.
    state::setPlaylistColour(prefs, id, colour);
    state::setPlaylistIcon(prefs, id, icon >= 0 ? std::optional<int>(icon) : std::nullopt);
    container->invalidate(state::playlistColourOverridesProvider);
    container->invalidate(state::playlistIconOverridesProvider);
    try {
        const auto repository = container->read(state::playlistRepositoryProvider);
        auto renaming = repository->rename(id, name);
        co_await renaming;
    } catch (...) {
        log::caught(u"PlaylistEditController::runSave");
    }
    if (!self) co_return;
    m_saving = false;
    Q_EMIT savingChanged();
    Q_EMIT finished();
}

} // namespace tarvo::ui
