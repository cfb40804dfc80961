#pragma once

#include "features/playlists/PlaylistChoiceRow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// What the expired-line empty state shows and does: the texts for the active line's health,
// the recheck (one at a time) and the switch to another playlist. Every value follows the
// container's cells; the view only lays them out.
class PlaylistLineState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString health READ health NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY changed)
    // The sentence added after a recheck that found the line still expired ("" otherwise).
    Q_PROPERTY(QString addendumKey READ addendumKey NOTIFY changed)
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool rechecked READ rechecked NOTIFY changed)
    // One row per playlist, in list order (rows: PlaylistChoiceRow, current: the active one).
    Q_PROPERTY(QAbstractListModel* playlists READ playlistModel CONSTANT)
    // Index in `playlists` of the first one that is not active (-1 when none).
    Q_PROPERTY(int firstOther READ firstOther NOTIFY changed)
public:
    explicit PlaylistLineState(QObject* parent = nullptr);
    PlaylistLineState(state::Container* container, QObject* parent = nullptr);
    ~PlaylistLineState() override;

    [[nodiscard]] QString health() const;
    [[nodiscard]] QString titleKey() const;
    [[nodiscard]] QString messageKey() const;
    [[nodiscard]] QString addendumKey() const;
    [[nodiscard]] bool canSwitch() const;
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] bool rechecked() const { return m_rechecked; }
    [[nodiscard]] const std::vector<PlaylistChoiceRow>& playlists() const { return m_playlists.rows(); }
    [[nodiscard]] QAbstractListModel* playlistModel() { return &m_playlists; }
    [[nodiscard]] int firstOther() const;

    // Asks every cell behind the health again; a second call while one runs does nothing.
    Q_INVOKABLE void recheck();
    // Makes the playlist active; the active one (or an unknown id) changes nothing.
    Q_INVOKABLE void switchTo(const QString& playlistId);

    // The running recheck, for tests that wait for its end.
    [[nodiscard]] bool idle() const { return !m_checking; }

Q_SIGNALS:
    void changed();

private:
    void watchCells();
    void refreshPlaylists();
    QCoro::Task<> runRecheck();
    QCoro::Task<> activate(QString playlistId);

    QPointer<state::Container> m_container;
    bool m_checking{false};
    bool m_rechecked{false};
    state::RowListModel<PlaylistChoiceRow> m_playlists;
};

} // namespace tarvo::ui
