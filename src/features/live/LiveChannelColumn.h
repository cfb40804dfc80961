#pragma once

// The live tab's channel column: turns the tab's selection (and the search) into the list of
// channel rows, its loading, error and empty states, marks the selected, other-playlist and
// contended rows, primes the guide around the focused row, and decides where focus goes back
// to. The view (LiveChannelColumnView.qml) lays it out and reports focus and keys.

#include "core/utils/Clock.h"
#include "core/utils/Debouncer.h"
#include "data/models/LiveChannel.h"
#include "data/models/LiveChannelKey.h"
#include "features/live/LiveColumnRules.h"
#include "features/live/LiveScreenState.h"
#include "state/lists/SharedRowListModel.h"
#include "state/recordings/Recorder.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::ui {

class LiveChannelColumn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by the view.
    Q_PROPERTY(QString selection READ selectionText WRITE setSelection NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString selectedIdentity READ selectedIdentity WRITE setSelectedIdentity NOTIFY changed)
    Q_PROPERTY(QVariantMap attributions READ attributions WRITE setAttributions NOTIFY changed)
    Q_PROPERTY(QObject* screenState READ screenObject WRITE setScreenObject NOTIFY changed)
    // Shown.
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    // For "empty": "favourites", "expired" or "channels".
    Q_PROPERTY(QString emptyKind READ emptyKind NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(QString sectionLabel READ sectionLabel NOTIFY changed)
    Q_PROPERTY(bool sharedBar READ sharedBar NOTIFY changed)
    Q_PROPERTY(int restoreIndex READ restoreIndex NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
public:
    explicit LiveChannelColumn(QObject* parent = nullptr);
    explicit LiveChannelColumn(state::Container* container, QObject* parent = nullptr);
    ~LiveChannelColumn() override;

    using GuidePrimer = std::function<QCoro::Task<int>(QList<LiveChannel>)>;
    // Replaces the guide priming (tests count the windows).
    void setGuidePrimer(GuidePrimer primer) { m_primer = std::move(primer); }

    [[nodiscard]] QString selectionText() const { return m_selection.value_or(QString()); }
    void setSelection(const QString& id);
    [[nodiscard]] const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    [[nodiscard]] const QString& selectedIdentity() const { return m_selectedIdentity; }
    void setSelectedIdentity(const QString& identity);
    [[nodiscard]] const QVariantMap& attributions() const { return m_attributions; }
    void setAttributions(const QVariantMap& map);
    [[nodiscard]] LiveScreenState* screenState() const { return m_screen; }
    void setScreenState(LiveScreenState* screen);
    [[nodiscard]] QObject* screenObject() const { return m_screen; }
    void setScreenObject(QObject* screen) { setScreenState(qobject_cast<LiveScreenState*>(screen)); }

    [[nodiscard]] const QString& listState() const { return m_listState; }
    [[nodiscard]] const QString& emptyKind() const { return m_emptyKind; }
    [[nodiscard]] QString searchHint() const;
    [[nodiscard]] QString sectionLabel() const;
    [[nodiscard]] bool sharedBar() const;
    [[nodiscard]] int restoreIndex() const { return m_restoreIndex; }
    [[nodiscard]] int rowCount() const { return int(m_shown.size()); }
    [[nodiscard]] const QList<LiveChannel>& shownChannels() const { return m_shown; }
    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] int focusedIndex() const { return m_focusedIndex; }
    [[nodiscard]] const PrimedWindow& primedWindow() const { return m_primed; }
    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rows; }

    // The search field's text changed; the search runs 300 ms after the last change.
    Q_INVOKABLE void searchTextChanged(const QString& text);
    Q_INVOKABLE void rowFocused(int index);
    Q_INVOKABLE void rowFocusLost();
    // Select on a row: the screen previews or opens it.
    Q_INVOKABLE void tap(int index);
    // Left from a row: the category rail takes focus.
    Q_INVOKABLE void leftFromRow();
    // The view's answer to focusWanted: whether the wanted item was there to take focus.
    Q_INVOKABLE void focusResult(bool attached) { m_focusAttached = attached; }
    // After the user confirmed: clears the recents and reports how many were removed.
    Q_INVOKABLE void clearRecents();
    // Builds the column again now (the view calls it after a frame when it needs fresh rows).
    Q_INVOKABLE void rebuild();
    // The favourites bar's reorder pill: the reorder page of the favourites or of the group shown.
    Q_INVOKABLE void reorderShown();

Q_SIGNALS:
    void changed();
    // Put focus on the search field (index -1) or on the restore row (index >= 0); the view
    // answers with focusResult().
    void focusWanted(int index);
    // Jump (no animation) so that the row is in view, when it is not.
    void revealRow(int index);
    // A long press on a row: the view opens the channel sheet for it.
    void sheetRequested(int index);
    // A floating message for the view to show.
    void message(const QString& text);

private:
    struct Watched {
        state::CellBase* cell{nullptr};
        state::ChannelListValue value;
    };
    [[nodiscard]] bool alive() const { return !m_container.isNull(); }
    [[nodiscard]] Watched watchedList() const;
    [[nodiscard]] bool otherPlaylistRows(const QList<LiveChannel>& rows) const;
    void afterFrame(std::function<void()> fn);
    void prime(int start, int end);
    void restoreFocus();
    void reassert(int index, int attempt);
    void cancelFocusRetry();

    QPointer<state::Container> m_container;
    QPointer<LiveScreenState> m_screen;
    GuidePrimer m_primer;
    std::optional<QString> m_selection;
    QString m_label;
    QString m_selectedIdentity;
    QVariantMap m_attributions;
    QString m_query;
    int m_focusedIndex{-1};
    int m_restoreIndex{-1};
    bool m_rowHasFocus{false};
    bool m_focusAttached{false};
    // The pending retry of a focus request the view could not take yet.
    Clock::TimerId m_focusRetry{0};
    PrimedWindow m_primed;
    QString m_listState{QStringLiteral("loading")};
    QString m_emptyKind;
    QList<LiveChannel> m_shown;
    QString m_shownListKey;
    state::CellBase* m_listCell{nullptr};
    QMetaObject::Connection m_listConnection;
    Debouncer m_debouncer;
    int m_lastRestorePulse{0};
    // What the rows mark, read by their roles when a delegate asks (see rowRoles()).
    QHash<QString, std::pair<QString, QString>> m_marks; // playlist id -> (colour, icon); empty: no marks
    QList<state::ActiveRecording> m_running;
    mutable QHash<QString, int> m_lineLimits; // by playlist id, while m_running holds
    // The rows: the shown channels themselves, their texts made when a delegate reads them.
    // Roles: "identity", "streamId", "name", "dotColour", "dotIcon", "attribution" (strings),
    // "selected", "contended", "archive" (bools).
    [[nodiscard]] std::vector<state::SharedRowListModel<LiveChannel>::Role> rowRoles();
    [[nodiscard]] bool contended(const LiveChannel& channel) const;
    state::SharedRowListModel<LiveChannel> m_rows;
};

} // namespace tarvo::ui
