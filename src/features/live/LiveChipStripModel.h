#pragma once

#include "state/lists/RowListModel.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// Selection ids of the live tab's fixed lists; an empty id means all channels.
inline const QString kLiveSelFavourites = QStringLiteral("__favourites__");
inline const QString kLiveSelRecent = QStringLiteral("__recent__");
inline const QString kLiveSelSharedWithMe = QStringLiteral("__shared_with_me__");
inline const QString kLiveSelSharedByMe = QStringLiteral("__shared_by_me__");
inline const QString kLiveSelGroupPrefix = QStringLiteral("__group__");

[[nodiscard]] inline bool isGroupSel(const QString& selection) { return selection.startsWith(kLiveSelGroupPrefix); }
[[nodiscard]] inline QString groupSelId(const QString& groupId) { return kLiveSelGroupPrefix + groupId; }
[[nodiscard]] inline QString groupIdOf(const QString& selection) {
    return isGroupSel(selection) ? selection.mid(kLiveSelGroupPrefix.size()) : QString();
}

// A category or a channel group as the strip and its picker show it.
struct LiveNamedItem {
    QString id;
    QString name;
    bool operator==(const LiveNamedItem&) const = default;
};
// Reads a list of {id, name} maps (what QML hands over); entries without an id are skipped.
[[nodiscard]] std::vector<LiveNamedItem> namedItemsOf(const QVariant& list);
[[nodiscard]] QVariantList variantListOf(const std::vector<LiveNamedItem>& items);

// One chip of the strip's row. `labelKey` is a translation key, empty for an icon-only chip;
// a pick sends (selectId, selectLabel), with an empty id for all channels.
struct LiveChipRow {
    QString chipId;
    QString labelKey;
    QString icon;
    int count{0};
    bool selected{false};
    QString selectId;
    QString selectLabel;
    bool operator==(const LiveChipRow&) const = default;
    [[nodiscard]] const QString& key() const { return chipId; }
    // Roles: "chipId", "labelKey", "icon" (strings), "count" (int, 0 shows no pill), "selected" (bool).
    static std::vector<state::RowRole<LiveChipRow>> roles() {
        return {{"chipId", &LiveChipRow::chipId},
                {"labelKey", &LiveChipRow::labelKey},
                {"icon", &LiveChipRow::icon},
                {"count", &LiveChipRow::count},
                {"selected", &LiveChipRow::selected}};
    }
};

// The chips after the leading selector: "recent" only while a channel has been watched, then
// "all", "favourites" (icon only) and "shared" with the unseen count.
[[nodiscard]] std::vector<LiveChipRow> liveChipRows(const QString& selection, int recentCount, int unseenCount);

// What the category dropdown reads: the selected group's name, else the selected category's,
// else the "live_categories_label" text (`isKey`), highlighted while a group or category is chosen.
struct LiveDropdownLabel {
    QString text;
    bool isKey{false};
    bool highlighted{false};
    bool operator==(const LiveDropdownLabel&) const = default;
};
[[nodiscard]] LiveDropdownLabel liveDropdownLabel(const QString& selection,
                                                  const std::vector<LiveNamedItem>& categories,
                                                  const std::vector<LiveNamedItem>& groups);

// The narrow live layout's category chip strip: the chip row or the category dropdown (`part`).
// It takes the selection, the channel groups, the unseen and recordings counts from its caller;
// the categories and the recently watched count come from the live cells unless given.
class LiveChipStripModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
public:
    enum StripPart { Chips, Dropdown };
    Q_ENUM(StripPart)
private:
    Q_PROPERTY(StripPart part READ part WRITE setPart NOTIFY changed)
    // The live tab's selection id; "" for all channels.
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY changed)
    // A list of {id, name}; unset (undefined or null) follows the live categories cell.
    Q_PROPERTY(QVariant categories READ categories WRITE setCategories NOTIFY changed)
    // The channel groups, a list of {id, name}.
    Q_PROPERTY(QVariant groups READ groups WRITE setGroups NOTIFY changed)
    // Below 0 follows the recently watched channels cell.
    Q_PROPERTY(int recentCount READ recentCount WRITE setRecentCount NOTIFY changed)
    Q_PROPERTY(int unseenCount READ unseenCount WRITE setUnseenCount NOTIFY changed)
    // Finished recordings, for the picker's "recordings" entry.
    Q_PROPERTY(int recordingsCount READ recordingsCount WRITE setRecordingsCount NOTIFY changed)
    // Rows: LiveChipRow.
    Q_PROPERTY(QAbstractListModel* chips READ chipModel CONSTANT)
    Q_PROPERTY(QString dropdownText READ dropdownText NOTIFY changed)
    Q_PROPERTY(bool dropdownTextIsKey READ dropdownTextIsKey NOTIFY changed)
    Q_PROPERTY(bool dropdownHighlighted READ dropdownHighlighted NOTIFY changed)
    // The categories in use (given or from the cell), as {id, name} maps for the picker.
    Q_PROPERTY(QVariantList categoryList READ categoryList NOTIFY changed)
    Q_PROPERTY(QVariantList groupList READ groupList NOTIFY changed)

public:
    explicit LiveChipStripModel(QObject* parent = nullptr);
    // Over `container`'s cells, with the lists worked out at once.
    LiveChipStripModel(state::Container* container, QObject* parent);

    [[nodiscard]] StripPart part() const { return m_part; }
    void setPart(StripPart part);
    [[nodiscard]] QString selection() const { return m_selection; }
    void setSelection(const QString& selection);
    [[nodiscard]] QVariant categories() const { return m_categoriesInput; }
    void setCategories(const QVariant& list);
    [[nodiscard]] QVariant groups() const { return m_groupsInput; }
    void setGroups(const QVariant& list);
    [[nodiscard]] int recentCount() const;
    void setRecentCount(int count);
    [[nodiscard]] int unseenCount() const { return m_unseenCount; }
    void setUnseenCount(int count);
    [[nodiscard]] int recordingsCount() const { return m_recordingsCount; }
    void setRecordingsCount(int count);

    [[nodiscard]] QAbstractListModel* chipModel() { return &m_chips; }
    [[nodiscard]] const std::vector<LiveChipRow>& chipRows() const { return m_chips.rows(); }
    [[nodiscard]] QString dropdownText() const { return m_dropdown.text; }
    [[nodiscard]] bool dropdownTextIsKey() const { return m_dropdown.isKey; }
    [[nodiscard]] bool dropdownHighlighted() const { return m_dropdown.highlighted; }
    [[nodiscard]] QVariantList categoryList() const { return variantListOf(m_categories); }
    [[nodiscard]] QVariantList groupList() const { return variantListOf(m_groups); }

    // Made by QML, the lists are first worked out once every input is set, so a caller that
    // gives the categories never makes the live categories cell load.
    void classBegin() override { m_deferred = true; }
    void componentComplete() override;

    // Sends `chosen` with the chip's selection id and label; an unknown chip sends nothing.
    Q_INVOKABLE void chooseChip(const QString& chipId);

Q_SIGNALS:
    void changed();
    // A selection: the id ("" for all channels) and the label stored with it.
    void chosen(const QString& id, const QString& label);

private:
    void followCells();
    void refresh();

    QPointer<state::Container> m_container;
    bool m_deferred{false};
    StripPart m_part{Chips};
    QString m_selection;
    QVariant m_categoriesInput;
    QVariant m_groupsInput;
    int m_recentInput{-1};
    int m_unseenCount{0};
    int m_recordingsCount{0};
    std::vector<LiveNamedItem> m_categories;
    std::vector<LiveNamedItem> m_groups;
    LiveDropdownLabel m_dropdown;
    state::RowListModel<LiveChipRow> m_chips;
};

} // namespace tarvo::ui
