#pragma once

// The live tab's category rail: the fixed entries (guide, recents, favourites with the user's
// channel groups, catch-up, all channels, the category settings), the pinned categories of every
// playlist and the active playlist's categories, with their counts and the rail's search. The
// view (LiveCategoryRailView.qml) lays the entries out and runs their actions through here.

#include "features/live/LiveScreenState.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

struct RailEntry {
    QString elementKey; // "rail:guide", "rail:c:" + category id, ...; "rail:div:" + name for a divider
    QString nodeKey;    // the focus key: "__guide__", a pin id, a category id; "" for none
    QString kind;       // "guide", "select", "showhide", "pin", "category", "divider"
    QString label;
    QString icon;
    QString iconColour; // "" for the default colour
    int count{-1};      // -1: none shown
    bool selected{false};
    bool indented{false};
    QString selectId; // the selection the entry chooses ("" for all channels)
    QString pinPlaylistId;
    QString pinCategoryId;
    bool operator==(const RailEntry&) const = default;
    [[nodiscard]] const QString& key() const { return elementKey; }
    // Roles: "entryKey", "nodeKey", "kind", "label", "icon", "iconColour", "selectId" (strings),
    // "count" (int), "selected", "indented" (bools).
    static std::vector<state::RowRole<RailEntry>> roles();
};

// The rows a rail with these inputs shows; the entries are built from plain inputs so that the
// rules can be checked without a screen.
struct RailInputs {
    std::optional<QString> selection;
    QString query;
    struct Group {
        QString id;
        QString name;
        std::optional<int> count;
    };
    QList<Group> groups;
    struct Pin {
        QString playlistId;
        QString categoryId;
        QString name;
    };
    QList<Pin> pins;
    struct Cat {
        QString id;
        QString name;
        std::optional<int> count;
    };
    QList<Cat> categories;
    std::optional<int> favouritesCount;
    std::optional<int> allCount;
};
[[nodiscard]] std::vector<RailEntry> railEntries(const RailInputs& in);

class LiveCategoryRail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selection READ selectionText WRITE setSelection NOTIFY changed)
    Q_PROPERTY(QObject* screenState READ screenObject WRITE setScreenObject NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* entries READ entryModel CONSTANT)
public:
    explicit LiveCategoryRail(QObject* parent = nullptr);
    explicit LiveCategoryRail(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString selectionText() const { return m_selection.value_or(QString()); }
    void setSelection(const QString& id);
    [[nodiscard]] LiveScreenState* screenState() const { return m_screen; }
    void setScreenState(LiveScreenState* screen);
    [[nodiscard]] QObject* screenObject() const { return m_screen; }
    void setScreenObject(QObject* screen) { setScreenState(qobject_cast<LiveScreenState*>(screen)); }
    [[nodiscard]] QAbstractListModel* entryModel() { return &m_model; }
    [[nodiscard]] const std::vector<RailEntry>& shownEntries() const { return m_entries; }
    [[nodiscard]] RailInputs inputs() const;

    // Sets the rail query at once.
    Q_INVOKABLE void searchTextChanged(const QString& text);
    // Select on an entry.
    Q_INVOKABLE void activate(int index);
    // The context-menu key, Shift+F10, a long press or a secondary click on an entry.
    Q_INVOKABLE void moreOptions(int index);
    // Right anywhere in the rail: true when focus moved on.
    Q_INVOKABLE bool right();
    // The focus key for a restore: the selection's entry, "__all__" for all channels.
    Q_INVOKABLE [[nodiscard]] QString restoreKey() const;
    // The row of the entry with that node key, -1 when none.
    Q_INVOKABLE [[nodiscard]] int indexOfNode(const QString& nodeKey) const;
    Q_INVOKABLE void rebuild();

Q_SIGNALS:
    void changed();
    // Focus the entry with the node key (else the all-channels entry, else the search field).
    void focusEntry(const QString& nodeKey);
    // The list goes back to its top after the frame.
    void scrollToTop();
    void categorySheetRequested(const QString& categoryId, const QString& name);
    void settingsRequested();
    // The reminders list takes focus on Right.
    void remindersFocusRequested();

private:
    [[nodiscard]] bool alive() const { return !m_container.isNull(); }

    QPointer<state::Container> m_container;
    QPointer<LiveScreenState> m_screen;
    std::optional<QString> m_selection;
    QString m_query;
    int m_lastRestorePulse{0};
    std::vector<RailEntry> m_entries;
    state::RowListModel<RailEntry> m_model;
};

} // namespace tarvo::ui
