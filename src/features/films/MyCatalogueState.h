#pragma once

// The My catalogue page: one section per kind (live channels of the active playlist, films and
// series of the VOD playlist) over the catalogue statistics cells. Each section shows a summary
// line that follows its cell as the counts arrive, and, once expanded, its categories by count,
// largest first. The page is read-only: it holds the cells while it lives, which keeps their
// counts running, and has no state of its own beyond which sections are open.

#include "data/repositories/CatalogueStats.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::films {

enum class CatalogueKind { live, movies, series };

// The texts the summary line is made of, already translated.
struct SummaryWords {
    QString counting;   // while the cell loads
    QString failed;     // when the cell failed
    QString unit;       // "channels", "movies", "series"
    QString categories; // the word after the category count
};

struct CatalogueSummary {
    // The cell has no figures yet: the line shows a small progress circle before the text.
    bool counting{false};
    QString text;
    bool operator==(const CatalogueSummary&) const = default;
};

// Loading: the counting text; failure: the failure text; figures: "≈ " while not complete, the
// total, the unit, " · ", the number of categories and the categories word, numbers grouped by
// ",". A cell that reloads counts as loading, whatever it held before.
[[nodiscard]] CatalogueSummary catalogueSummary(const state::AsyncValue<CatalogueStats>& value,
                                                const SummaryWords& words);

// One category's row. Roles: "name", "count" (strings, the count formatted).
struct CatalogueCountRow {
    QString name;
    qint64 count{0};
    bool operator==(const CatalogueCountRow&) const = default;
    // A category keeps its row while its count grows and the rows reorder.
    [[nodiscard]] const QString& key() const { return name; }
    static std::vector<state::RowRole<CatalogueCountRow>> roles();
};

// The categories of the figures by their count, largest first (a category without a count has
// 0); none unless the cell holds figures.
[[nodiscard]] QList<CatalogueCountRow> catalogueCountRows(const state::AsyncValue<CatalogueStats>& value);

// One section of the page, following its statistics cell.
class MyCatalogueSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MyCatalogueState")
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool counting READ counting NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // The categories by count (CatalogueCountRow).
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
public:
    using Reader = std::function<state::AsyncValue<CatalogueStats>()>;
    MyCatalogueSection(CatalogueKind kind, Reader read, state::CellBase* cell, QObject* parent);

    [[nodiscard]] CatalogueKind kind() const { return m_kind; }
    [[nodiscard]] QString kindName() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool counting() const { return m_summary.counting; }
    [[nodiscard]] QString summary() const { return m_summary.text; }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] QList<CatalogueCountRow> countRows() const;
    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    Q_INVOKABLE void toggle() { setExpanded(!m_expanded); }

Q_SIGNALS:
    void changed();
    void expandedChanged();

private:
    void refresh();

    CatalogueKind m_kind;
    Reader m_read;
    CatalogueSummary m_summary;
    state::RowListModel<CatalogueCountRow> m_rows;
    bool m_expanded{false};
};

// One section of the page. Role: "section" (the MyCatalogueSection).
struct CatalogueSectionRow {
    QString kind;
    MyCatalogueSection* section{nullptr};
    bool operator==(const CatalogueSectionRow&) const = default;
    [[nodiscard]] const QString& key() const { return kind; }
    static std::vector<state::RowRole<CatalogueSectionRow>> roles();
};

class MyCatalogueState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The sections in page order (CatalogueSectionRow).
    Q_PROPERTY(QAbstractListModel* sections READ sectionRows CONSTANT)
public:
    // Over the app's container (made by QML).
    explicit MyCatalogueState(QObject* parent = nullptr);
    MyCatalogueState(state::Container* container, QObject* parent);

    [[nodiscard]] const QList<MyCatalogueSection*>& sections() const { return m_sections; }
    [[nodiscard]] QAbstractListModel* sectionRows() { return &m_sectionRows; }
    // The section of a kind (live, movies, series are always there, in this order).
    [[nodiscard]] MyCatalogueSection* section(CatalogueKind kind) const;

private:
    QList<MyCatalogueSection*> m_sections;
    state::RowListModel<CatalogueSectionRow> m_sectionRows;
};

} // namespace tarvo::features::films
