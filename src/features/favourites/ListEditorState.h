#pragma once

// The rules both list editors share (the manage list page and the reorder page): the stored rows
// in the order on screen, the rows the viewer can see of them (numbered, in that order), the
// moves, the save queue, Done and Back. What the pages differ in (how a move treats hidden rows,
// where focus goes, which cells say what is seen, reloads and removals) is the subclasses'.

#include "core/utils/QueuedOnce.h"
#include "features/favourites/ListEditSession.h"
#include "state/cells/Cell.h"
#include "state/favourites/ManageLists.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::features::favourites {

// One shown row.
struct EditShownRow {
    QString rowKey; // the session's key of the row
    int number{0};
    QString title;
    QString subtitle; // the playlist's name while there is more than one playlist
    bool canUp{false};
    bool canDown{false};
    bool operator==(const EditShownRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    // Roles: "rowKey", "title", "subtitle" (strings), "number" (int), "canUp", "canDown" (bools).
    static std::vector<state::RowRole<EditShownRow>> roles();
};

class ListEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the manage list and reorder states")
    Q_PROPERTY(QAbstractListModel* rows READ rowsModel CONSTANT)
    // The first read and the first seen list are both there.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isGroup READ isGroup CONSTANT)
    // The row whose buttons hold the focus (a cursor apart from the rows), and whether its up
    // button was the last of the two to take it.
    Q_PROPERTY(QString focusedKey READ focusedKey NOTIFY focusedChanged)
    Q_PROPERTY(bool focusedUp READ focusedUp NOTIFY focusedChanged)
    // A text for the user when a save failed; empty otherwise.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    ~ListEditorState() override;

    [[nodiscard]] QAbstractListModel* rowsModel() { return &m_rows; }
    [[nodiscard]] const std::vector<EditShownRow>& shownRows() const { return m_rows.rows(); }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int shownCount() const { return int(m_rows.rows().size()); }
    [[nodiscard]] virtual QString title() const = 0;
    [[nodiscard]] bool isGroup() const { return m_session->isGroup(); }
    [[nodiscard]] QString focusedKey() const { return m_focusedKey; }
    [[nodiscard]] bool focusedUp() const { return m_focusedUp; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] const std::shared_ptr<ListEditSession>& session() const { return m_session; }
    [[nodiscard]] bool closing() const { return m_closing; }

    // Moves the shown row at `shown` one place (delta -1 or +1); nothing at either end.
    Q_INVOKABLE void move(int shown, int delta);
    // A button of the row took the focus (`up` true for its up button) or the row lost it.
    Q_INVOKABLE void rowFocused(const QString& key, bool up);
    Q_INVOKABLE void rowLeft(const QString& key);
    // Done: waits for every queued step, then asks the page to close (once).
    Q_INVOKABLE void done();
    // The page was left by Back: the order on screen is still saved.
    Q_INVOKABLE void leftByBack();
    // Done finished under another page: the page stays and Done works again.
    Q_INVOKABLE void keepOpen();
    Q_INVOKABLE void clearMessage();

Q_SIGNALS:
    void titleChanged();
    void readyChanged();
    void shownChanged();
    void focusedChanged();
    void messageChanged();
    // Put the focus on a button ("up", "down", "groups", "remove", "done", "back") of the shown
    // row at `index` (after the current frame); `follow` when a move asks the list to scroll.
    void focusRequested(int index, const QString& button, bool follow);
    // Every queued step has run after Done; the page closes when it is the top page.
    void closeReady();

protected:
    ListEditorState(state::Container* container, std::shared_ptr<ListEditSession> session, QObject* parent);

    // How a move treats hidden rows: among the shown ones only (each hidden row keeps its place),
    // or taken out and put back in the whole list (the rows in between shift by one).
    [[nodiscard]] virtual bool movesAmongShown() const = 0;
    [[nodiscard]] virtual state::SeenListKey seenKey() const = 0;
    // A new seen list arrived (not the first): the manage list reloads.
    virtual void seenKeysChanged() {}
    virtual void firstReady() {}

    // Follows the cells and reads them once; the subclass calls it when it is whole.
    void start();
    // Rebuilds the shown rows from the full rows, the seen list and the adult state.
    void refresh();
    void setFull(QList<EditRow> rows);
    [[nodiscard]] bool isShown(const EditRow& row) const;
    [[nodiscard]] QString shownTitle(const EditRow& row) const;
    [[nodiscard]] std::optional<int> shownIndexOf(const QString& key) const;
    [[nodiscard]] const EditRow* fullRow(const QString& key) const;
    void setMessage(const QString& text);

    QPointer<state::Container> m_container;
    std::shared_ptr<ListEditSession> m_session;
    std::optional<state::SeenMap> m_seen;
    QSet<QString> m_seenKeys;
    bool m_seenOnce{false};

private:
    static QCoro::Task<> announceClose(QPointer<ListEditorState> self);
    void followCells();
    void readSeen();
    void checkReady();

    state::RowListModel<EditShownRow> m_rows;
    bool m_adultHidden{true};
    QSet<QString> m_adultIds;
    QHash<QString, QString> m_playlistNames; // only while there are two or more playlists
    bool m_ready{false};
    bool m_closing{false};
    QString m_focusedKey;
    bool m_focusedUp{false};
    QString m_message;
    QueuedOnce m_refreshLater{this, [this] {
                                  readSeen();
                                  refresh();
                              }};
};

} // namespace tarvo::features::favourites
