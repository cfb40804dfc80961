#pragma once

#include "core/utils/QueuedOnce.h"
// One named group's page: its stored name and member count, and its members as live cards or
// posters in the group's saved order. It follows the group's store, so a rename shows on return
// and a deletion closes the page (`leave` once); each channel name's logo is asked for once while
// the page lives; opening the page starts a new visit of the hub's guide.

#include "data/database/Tables.h"
#include "features/favourites/hub/HubActions.h"
#include "features/favourites/hub/HubKit.h"
#include "features/favourites/hub/HubLists.h"
#include "features/favourites/hub/HubPage.h"
#include "state/favourites/HubCells.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::favourites {

inline const QString kGroupRail = QStringLiteral("group");

class FavouriteGroupState : public tarvo::features::favourites::HubPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the favourites presenter")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Empty while the members load.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString contentType READ contentType CONSTANT)
    Q_PROPERTY(bool channels READ channels CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // Rows as HubCardRow.
    Q_PROPERTY(QAbstractListModel* items READ items CONSTANT)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double posterWidth READ posterWidth NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)
public:
    FavouriteGroupState(state::Container* container, db::MediaGroup group, QObject* parent = nullptr);
    ~FavouriteGroupState() override;

    [[nodiscard]] QString title() const { return m_group.name; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString contentType() const { return m_group.contentType; }
    [[nodiscard]] bool channels() const { return m_group.contentType == u"channel"; }
    [[nodiscard]] bool loading() const { return !m_items.has_value(); }
    [[nodiscard]] int count() const { return m_items ? int(m_items->size()) : 0; }
    [[nodiscard]] QAbstractListModel* items() { return &m_rows; }
    [[nodiscard]] double cardWidth() const { return m_sizes.liveWidth; }
    [[nodiscard]] double posterWidth() const { return m_sizes.posterWidth; }
    [[nodiscard]] bool tvDevice() const { return m_tv; }
    [[nodiscard]] const db::MediaGroup& group() const { return m_group; }

    void open(const QString& rail, int source) override;
    void menu(const QString& rail, int source) override;
    // The list editor of the group; `manageReturned` once it has left.
    Q_INVOKABLE void openManage();
    // The page's first frame: a new visit of the hub's guide.
    Q_INVOKABLE void begin();
    // The page goes: the memory lets go of every card.
    Q_INVOKABLE void end();

Q_SIGNALS:
    void changed();
    // The group is gone: the page closes itself (sent once).
    void leave();
    void manageReturned();
    void snack(const QString& text);

private:
    void scheduleRefresh();
    void refresh();
    void primeLogos(const QList<LiveChannel>& channels);
    [[nodiscard]] std::optional<HubItem> itemAt(int source) const;
    [[nodiscard]] std::function<QCoro::Task<>()> primaryOf(const HubItem& item, int source) const;
    [[nodiscard]] QList<LiveChannel> memberChannels() const;

    QPointer<state::Container> m_container;
    db::MediaGroup m_group;
    std::optional<QList<state::HubGroupItem>> m_items;
    state::RowListModel<HubCardRow> m_rows;
    QSet<QString> m_primedNames;
    HubSizes m_sizes;
    bool m_tv{false};
    bool m_left{false};
    bool m_begun{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::favourites
