#pragma once

// The options sheet of a hub card: the item's icon and title over the rows that suit it, the
// first row focused; choosing a row closes the sheet and its action runs.

#include "features/favourites/hub/HubActions.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::favourites {

// Roles: "icon", "labelKey", "act" (HubAct as a number), "destructive".
struct HubOptionView {
    QString icon;
    QString labelKey;
    int act{0};
    bool destructive{false};
    bool operator==(const HubOptionView&) const = default;
    [[nodiscard]] QString key() const { return labelKey + u'/' + QString::number(act); }
    static std::vector<state::RowRole<HubOptionView>> roles();
};

class HubOptionsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showHubItemOptions")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
public:
    HubOptionsSheetState(state::Container& container, HubItem item, bool inGroup, QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_item.shownTitle(); }
    [[nodiscard]] QString icon() const { return m_item.icon(); }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] std::optional<HubAct> chosen() const { return m_chosen; }

    // The first answer counts; `finished` tells the page to close.
    Q_INVOKABLE void choose(int act);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void finished();

private:
    void refresh();

    QPointer<state::Container> m_container;
    HubItem m_item;
    bool m_inGroup{false};
    state::RowListModel<HubOptionView> m_rows;
    std::optional<HubAct> m_chosen;
    bool m_done{false};
};

// Shows the sheet for the item and carries out the chosen action; `none` when dismissed, when the
// item is empty, or when the screen went meanwhile.
QCoro::Task<HubOptionOutcome> showHubItemOptions(HubActionContext ctx, HubItem item);
// The same, for callers that only wait for it to end.
QCoro::Task<> showHubItemOptionsOnly(HubActionContext ctx, HubItem item);

} // namespace tarvo::features::favourites
