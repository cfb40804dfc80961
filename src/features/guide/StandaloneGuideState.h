#pragma once

// The standalone guide page around the EPG grid: which channel group it shows and what its
// category bar says ("all", the category's name once the categories are known, else "guide"),
// and the category picker's rows, current row, first scroll position and search.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tarvo::features::guide {

// One category as the page knows it.
struct GuideCategory {
    QString id;
    QString name;
    bool operator==(const GuideCategory&) const = default;
};

// The bar's label: "all" without a category, else the name found, else "guide".
[[nodiscard]] QString guideBarLabel(const std::optional<QString>& categoryId, const std::optional<QString>& name);
// The name of the category with that id; the last one when several match.
[[nodiscard]] std::optional<QString> categoryNameOf(const std::vector<GuideCategory>& categories,
                                                    const QString& categoryId);

class StandaloneGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The group shown first ("" for all channels); later changed by the picker.
    Q_PROPERTY(QString categoryId READ categoryId WRITE setInitialCategory NOTIFY changed)
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY changed)
    Q_PROPERTY(bool hasCategories READ hasCategories NOTIFY changed)
    // [{id, name}] for the picker.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)

public:
    explicit StandaloneGuideState(QObject* parent = nullptr);
    explicit StandaloneGuideState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString categoryId() const { return m_categoryId.value_or(QString()); }
    void setInitialCategory(const QString& id);
    [[nodiscard]] QString barLabel() const { return guideBarLabel(m_categoryId, m_name); }
    [[nodiscard]] bool hasCategories() const { return !m_categories.empty(); }
    [[nodiscard]] QVariantList categories() const;

    // The picker's choice: a category, or all channels when `all` is set.
    Q_INVOKABLE void choose(const QString& id, const QString& name, bool all);

Q_SIGNALS:
    void changed();

private:
    void refresh();

    state::Container& m_container;
    std::optional<QString> m_categoryId;
    std::optional<QString> m_name;
    bool m_nameLooked{false};
    std::vector<GuideCategory> m_categories;
};

// One row of the category picker.
struct PickerRow {
    QString rowKey; // "" for the all-channels row, else the category id
    QString name;
    bool all{false};
    bool selected{false};
    bool operator==(const PickerRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    // Roles: "rowKey", "name" (strings), "all", "selected" (bools).
    static std::vector<state::RowRole<PickerRow>> roles();
};

// The rows for a search text: without one the all-channels row and every category; with one
// (trimmed, lower-cased) only the categories whose lower-cased name contains it.
[[nodiscard]] std::vector<PickerRow> pickerRows(const std::vector<GuideCategory>& categories,
                                                const std::optional<QString>& currentId, const QString& query);
// The row that takes the first focus: the first result of a search, else the current row.
[[nodiscard]] int pickerFocusRow(const std::vector<PickerRow>& rows, bool searching);
// The first scroll position: (k - 2) x 56 px for k above 2, where k counts the all-channels row.
[[nodiscard]] qreal pickerStartScroll(const std::vector<GuideCategory>& categories,
                                      const std::optional<QString>& currentId);

class GuideCategoryPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categoriesList WRITE setCategories NOTIFY inputsChanged)
    Q_PROPERTY(QString currentId READ currentId WRITE setCurrentId NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int focusRow READ focusRow NOTIFY rowsChanged)
    Q_PROPERTY(qreal startScroll READ startScroll NOTIFY inputsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY rowsChanged)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)

public:
    static constexpr int kRowHeight = 56;

    explicit GuideCategoryPickerModel(QObject* parent = nullptr);

    [[nodiscard]] QVariantList categoriesList() const { return m_list; }
    void setCategories(const QVariantList& list);
    [[nodiscard]] QString currentId() const { return m_current.value_or(QString()); }
    void setCurrentId(const QString& id);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] int focusRow() const { return pickerFocusRow(m_rows.rows(), searching()); }
    [[nodiscard]] qreal startScroll() const { return pickerStartScroll(m_categories, m_current); }
    [[nodiscard]] bool searching() const { return !m_query.trimmed().isEmpty(); }
    [[nodiscard]] static int rowHeight() { return kRowHeight; }

Q_SIGNALS:
    void inputsChanged();
    void rowsChanged();

private:
    void rebuild();

    QVariantList m_list;
    std::vector<GuideCategory> m_categories;
    std::optional<QString> m_current;
    QString m_query;
    state::RowListModel<PickerRow> m_rows;
};

} // namespace tarvo::features::guide
