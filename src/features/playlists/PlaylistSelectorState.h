#pragma once

#include "features/playlists/PlaylistChoiceRow.h"
#include "widgets/playlists/PlaylistMarkModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

inline const QString kAddPlaylistChoice = QStringLiteral("__add_playlist__");

// Where the selector's pop-up opens for a chip at `anchor` on a screen of `screen`: at least
// 220 px wide (less on a tiny screen), 16 px from either edge, 4 px under the chip, and never
// less than 120 px of height even for a chip near the bottom. The rectangle's height is the
// greatest height the list may take.
[[nodiscard]] QRectF selectorPopupGeometry(QRectF anchor, QSizeF screen);

// The playlist selector chip and its pop-up. Switching (`scoped` false) makes a choice the
// active playlist; scoping sets the scope cell ("search" or "vod") that one screen reads.
class PlaylistSelectorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Which scope cell: "search" (default) or "vod".
    Q_PROPERTY(QString scopeName READ scopeName WRITE setScopeName NOTIFY changed)
    Q_PROPERTY(bool scoped READ scoped WRITE setScoped NOTIFY changed)
    Q_PROPERTY(bool allMode READ allMode NOTIFY changed)
    // The playlist the chip stands for ("" for none).
    Q_PROPERTY(QString shownId READ shownId NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    // What the pop-up marks as chosen: "__all__", a playlist id or "".
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY changed)
    // One row per playlist, in list order (rows: PlaylistChoiceRow, current: the chosen one).
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit PlaylistSelectorState(QObject* parent = nullptr);
    PlaylistSelectorState(state::Container* container, QObject* parent);

    [[nodiscard]] QString scopeName() const { return m_scopeName; }
    void setScopeName(const QString& name);
    [[nodiscard]] bool scoped() const { return m_scoped; }
    void setScoped(bool on);

    [[nodiscard]] bool allMode() const;
    [[nodiscard]] QString shownId() const;
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QString currentValue() const;
    [[nodiscard]] const std::vector<PlaylistChoiceRow>& rows() const { return m_rows.rows(); }
    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rows; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // What selecting a row closes the pop-up with: "__all__" for the all row, the id for
    // another playlist, "" (no value) for the current one.
    Q_INVOKABLE [[nodiscard]] QString resultFor(const QString& rowId) const;
    // Applies a value the pop-up closed with ("__all__" or a playlist id); `applied` follows
    // once it took effect. "" or "__add_playlist__" do nothing here.
    Q_INVOKABLE void apply(const QString& value);
    Q_INVOKABLE [[nodiscard]] QRectF popupGeometry(QRectF anchor, QSizeF screen) const {
        return selectorPopupGeometry(anchor, screen);
    }

Q_SIGNALS:
    void changed();
    void busyChanged();
    void applied();

private:
    void watchCells();
    void refreshRows();
    [[nodiscard]] std::optional<QString> scope() const;
    void setScope(std::optional<QString> value);
    QCoro::Task<> activate(QString id);

    QPointer<state::Container> m_container;
    QString m_scopeName{QStringLiteral("search")};
    bool m_scoped{false};
    bool m_busy{false};
    state::RowListModel<PlaylistChoiceRow> m_rows;
};

} // namespace tarvo::ui
