#pragma once

#include "features/live/LiveChipStripModel.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::ui {

// One line of the group picker. `kind` is "heading", "entry" or "divider". An entry's `action`
// is "select" (sends selectId and selectLabel; "" is all channels), "editGroups",
// "showHideGroups" or "recordings". `textKey` is a translation key; `text` a name shown as it is.
struct LivePickerRow {
    QString rowKey;
    QString kind;
    QString textKey;
    QString text;
    QString icon;
    QString subtitle;
    bool selected{false};
    QString action;
    QString selectId;
    QString selectLabel;
    bool operator==(const LivePickerRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    // Roles: "rowKey", "kind", "textKey", "text", "icon", "subtitle", "action" (strings), "selected" (bool).
    static std::vector<state::RowRole<LivePickerRow>> roles() {
        return {{"rowKey", &LivePickerRow::rowKey},     {"kind", &LivePickerRow::kind},
                {"textKey", &LivePickerRow::textKey},   {"text", &LivePickerRow::text},
                {"icon", &LivePickerRow::icon},         {"subtitle", &LivePickerRow::subtitle},
                {"selected", &LivePickerRow::selected}, {"action", &LivePickerRow::action}};
    }
};

// The picker's lines for a query: with an empty query (after trimming) the fixed entries, the
// groups and the actions, then every category; otherwise only the categories whose name
// contains the query, compared case-insensitively.
[[nodiscard]] std::vector<LivePickerRow> livePickerRows(const QString& query, const QString& selection,
                                                        const std::vector<LiveNamedItem>& categories,
                                                        const std::vector<LiveNamedItem>& groups, int recordingsCount);

// The group picker sheet's list and what a choice sends.
class LiveGroupPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY changed)
    // Lists of {id, name}.
    Q_PROPERTY(QVariant categories READ categories WRITE setCategories NOTIFY changed)
    Q_PROPERTY(QVariant groups READ groups WRITE setGroups NOTIFY changed)
    Q_PROPERTY(int recordingsCount READ recordingsCount WRITE setRecordingsCount NOTIFY changed)
    // The search field's text as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // Rows: LivePickerRow.
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)

public:
    explicit LiveGroupPickerModel(QObject* parent = nullptr);

    [[nodiscard]] QString selection() const { return m_selection; }
    void setSelection(const QString& selection);
    [[nodiscard]] QVariant categories() const { return m_categoriesInput; }
    void setCategories(const QVariant& list);
    [[nodiscard]] QVariant groups() const { return m_groupsInput; }
    void setGroups(const QVariant& list);
    [[nodiscard]] int recordingsCount() const { return m_recordingsCount; }
    void setRecordingsCount(int count);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);

    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rows; }
    [[nodiscard]] const std::vector<LivePickerRow>& rows() const { return m_rows.rows(); }

    // Runs the entry's action: `chosen` for a selection, else the request of that action.
    // Headings, dividers and unknown keys do nothing. Returns true when the sheet should close.
    Q_INVOKABLE bool choose(const QString& rowKey);

Q_SIGNALS:
    void changed();
    void chosen(const QString& id, const QString& label);
    void editGroupsRequested();
    void showHideGroupsRequested();
    void recordingsRequested();

private:
    void refresh();

    QString m_selection;
    QVariant m_categoriesInput;
    QVariant m_groupsInput;
    std::vector<LiveNamedItem> m_categories;
    std::vector<LiveNamedItem> m_groups;
    int m_recordingsCount{0};
    QString m_query;
    state::RowListModel<LivePickerRow> m_rows;
};

} // namespace tarvo::ui
