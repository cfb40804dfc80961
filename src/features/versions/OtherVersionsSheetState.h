#pragma once

// The versions sheet: the other copies of a title, one row each with a badge and a line saying
// how it differs, from which the user picks the copy to open. The sheet's QML binds to these
// properties and answers through the invokables; `finished` ends it with the pick or none.

#include "data/domain/TitleVersions.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::versions {

// One row of the sheet. Roles: "rowKey", "title" (the display title), "badge", "accent" (a
// high-resolution copy: the badge is filled with the accent), "description" (may be empty),
// "art" (empty without one).
struct VersionRow {
    QString rowKey;
    QString title;
    QString badge;
    bool accent{false};
    QString description;
    QString art;
    bool operator==(const VersionRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<VersionRow>> roles() {
        return {{"rowKey", &VersionRow::rowKey},
                {"title", &VersionRow::title},
                {"badge", &VersionRow::badge},
                {"accent", &VersionRow::accent},
                {"description", &VersionRow::description},
                {"art", &VersionRow::art}};
    }
};

// What sets a copy apart, joined with " · ": the meaning of its language tag (else "4K Ultra HD"
// for a high-resolution copy), its year, "Cam copy", "No artwork", "Copy N".
[[nodiscard]] QString versionDescription(const TitleVersion& version, std::optional<int> copyNumber);

// The rows in the given order. Copies whose displayed names are equal (trimmed, any case) are
// numbered by their position in the whole list, from 1.
[[nodiscard]] std::vector<VersionRow> versionRowsOf(const QList<TitleVersion>& versions);

class OtherVersionsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the versions presenter")
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    // On a TV the first row takes the focus when the sheet opens; elsewhere none does.
    Q_PROPERTY(bool focusFirstRow READ focusFirstRow CONSTANT)

public:
    OtherVersionsSheetState(QList<TitleVersion> versions, bool tvDevice, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] bool focusFirstRow() const { return m_tvDevice; }
    [[nodiscard]] const std::optional<TitleVersion>& chosen() const { return m_chosen; }

    Q_INVOKABLE void choose(int row);
    // Back, Escape or a tap outside the sheet.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void finished();

private:
    QList<TitleVersion> m_versions;
    bool m_tvDevice{false};
    state::RowListModel<VersionRow> m_rows;
    std::optional<TitleVersion> m_chosen;
    bool m_done{false};
};

} // namespace tarvo::features::versions
