#pragma once

// The content group and the playlists page: this device's playlists (make one active, edit,
// remove from this device, delete from the account), the account's playlists not used here (use
// one here), adding a playlist and the guide sources. Editing, removing and deleting pass the
// account's playlist PIN gate, which counts wrong PINs and locks like the profile PIN prompt.
// One playlist action runs at a time: a press while one runs is ignored.

#include "SettingsQuestion.h"
#include "data/database/Queries.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::db {
struct Playlist;
}

namespace tarvo::features::settings {

struct PlaylistRow {
    QString id;
    QString name;
    // "XTREAM" or "M3U".
    QString typeLabel;
    bool active{false};
    // The active playlist's expiry line ("" for none) and its colour role (see expiryTone).
    QString expiryText;
    QString expiryTone;
    bool operator==(const PlaylistRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "playlistId", "name", "typeLabel" (strings), "active" (bool), "expiryText",
    // "expiryTone" (strings).
    static std::vector<state::RowRole<PlaylistRow>> roles();
};

struct OffHereRow {
    QString id;
    QString name;
    QString typeLabel;
    bool operator==(const OffHereRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "entryId", "name", "typeLabel" (strings).
    static std::vector<state::RowRole<OffHereRow>> roles();
};

// What the PIN gate let through: the PIN the service accepted ("" when none was asked).
struct PinPass {
    QString pin;
};

// The key under which wrong playlist PINs are counted.
[[nodiscard]] QString playlistPinLockKey(const QString& playlistId);

class ContentGroupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The active playlist's name; "" while there is none.
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)

public:
    explicit ContentGroupState(QObject* parent = nullptr);
    explicit ContentGroupState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString activeName() const;
    Q_INVOKABLE void openCatalogue();
    // "channel", "movie" or "series".
    Q_INVOKABLE void openGroups(const QString& kind);

Q_SIGNALS:
    void changed();

private:
    QPointer<state::Container> m_container;
};

class PlaylistsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* playlists READ playlists CONSTANT)
    Q_PROPERTY(QAbstractListModel* offHere READ offHere CONSTANT)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY changed)
    Q_PROPERTY(int offHereCount READ offHereCount NOTIFY changed)
    Q_PROPERTY(bool actionRunning READ actionRunning NOTIFY changed)

public:
    explicit PlaylistsState(QObject* parent = nullptr);
    explicit PlaylistsState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] QAbstractListModel* playlists() { return &m_rows; }
    [[nodiscard]] QAbstractListModel* offHere() { return &m_offHere; }
    [[nodiscard]] int playlistCount() const { return int(m_rows.rows().size()); }
    [[nodiscard]] int offHereCount() const { return int(m_offHere.rows().size()); }
    [[nodiscard]] const std::vector<PlaylistRow>& rows() const { return m_rows.rows(); }
    [[nodiscard]] const std::vector<OffHereRow>& offHereRows() const { return m_offHere.rows(); }
    [[nodiscard]] bool actionRunning() const { return m_running; }

    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    // The row's more-options button: the menu of that playlist.
    Q_INVOKABLE void openMenu(const QString& playlistId);
    // One action by its value ("activate", "edit", "remove_here", "delete").
    Q_INVOKABLE void act(const QString& playlistId, const QString& action);
    Q_INVOKABLE void useHere(const QString& entryId);
    Q_INVOKABLE void addPlaylist();
    // Asks the account again for the playlists not used here.
    Q_INVOKABLE void reloadOffHere();

    QCoro::Task<> menuTask(QString playlistId);
    QCoro::Task<> actTask(QString playlistId, QString action);
    QCoro::Task<> useHereTask(QString entryId);
    QCoro::Task<> loadOffHere();
    // None when the gate was not passed.
    QCoro::Task<std::optional<PinPass>> passPinGate(QString playlistId);

Q_SIGNALS:
    void changed();
    void message(const QString& text);
    // The guide sources page (the view pushes it).
    void guideSourcesWanted();
    void flowDone();

private:
    void refreshRows();
    [[nodiscard]] std::optional<db::Playlist> playlist(const QString& id) const;
    QCoro::Task<> runAction(QString playlistId, QString action);
    QCoro::Task<> removeHere(db::Playlist p);
    QCoro::Task<> deleteFromAccount(db::Playlist p);
    // Starts `task` unless an action runs; the running flag covers it.
    bool begin();
    void end();

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    QString m_phase{QStringLiteral("loading")};
    QString m_error;
    state::RowListModel<PlaylistRow> m_rows;
    state::RowListModel<OffHereRow> m_offHere;
    int m_offHereGeneration{0};
    bool m_running{false};
};

} // namespace tarvo::features::settings
