#pragma once

// The rows of the catalogue's category picker: all categories, the cinema selection, the media
// groups and the edit-groups action (only while the filter is empty), then the categories whose
// name contains the filter. The sheet (CategoryPickerSheet.qml) lays them out and reports a pick.

#include "features/films/CatalogueFilterBarRules.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::ui {

struct CategoryPickerRow {
    enum class Kind { all, cinema, group, editGroups, category };
    Kind kind{Kind::category};
    QString pickId; // what a choice reports ("" for all categories)
    QString label;
    bool selected{false};
    bool operator==(const CategoryPickerRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(int(kind)) + u':' + pickId; }
    // Roles: "kind" ("all", "cinema", "group", "editGroups", "category"), "pickId", "label"
    // (strings), "selected" (bool).
    static std::vector<state::RowRole<CategoryPickerRow>> roles();
};

struct CategoryPickerInputs {
    QList<NamedChoice> categories;
    QList<NamedChoice> groups;
    QString selectedId; // "" for all categories
    QString filter;
    bool showCinemaEntry{false};
    bool canEditGroups{false};
};

[[nodiscard]] std::vector<CategoryPickerRow> categoryPickerRows(const CategoryPickerInputs& in, const QString& allLabel,
                                                                const QString& editGroupsLabel);
// The "no matching categories" line: no category row and no all-categories row.
[[nodiscard]] bool categoryPickerShowsNoMatch(const std::vector<CategoryPickerRow>& rows);

class CategoryPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categories WRITE setCategories NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY inputsChanged)
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY inputsChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY inputsChanged)
    Q_PROPERTY(bool showCinemaEntry READ showCinemaEntry WRITE setShowCinemaEntry NOTIFY inputsChanged)
    Q_PROPERTY(bool canEditGroups READ canEditGroups WRITE setCanEditGroups NOTIFY inputsChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY rowsChanged)
    // The first selected row, where a TV puts focus when the sheet opens; -1 for none.
    Q_PROPERTY(int firstSelected READ firstSelected NOTIFY rowsChanged)
public:
    explicit CategoryPickerModel(QObject* parent = nullptr);

    [[nodiscard]] QVariantList categories() const { return m_categories; }
    void setCategories(const QVariantList& list);
    [[nodiscard]] QVariantList groups() const { return m_groups; }
    void setGroups(const QVariantList& list);
    [[nodiscard]] const QString& selectedId() const { return m_in.selectedId; }
    void setSelectedId(const QString& id);
    [[nodiscard]] const QString& filter() const { return m_in.filter; }
    void setFilter(const QString& text);
    [[nodiscard]] bool showCinemaEntry() const { return m_in.showCinemaEntry; }
    void setShowCinemaEntry(bool on);
    [[nodiscard]] bool canEditGroups() const { return m_in.canEditGroups; }
    void setCanEditGroups(bool on);
    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rows; }
    [[nodiscard]] const std::vector<CategoryPickerRow>& rows() const { return m_rows.rows(); }
    [[nodiscard]] bool noMatch() const { return m_noMatch; }
    [[nodiscard]] int firstSelected() const;

Q_SIGNALS:
    void inputsChanged();
    void rowsChanged();

private:
    void rebuild();

    QVariantList m_categories;
    QVariantList m_groups;
    CategoryPickerInputs m_in;
    bool m_noMatch{false};
    state::RowListModel<CategoryPickerRow> m_rows;
};

} // namespace tarvo::ui
