#pragma once

// The pages one Free Hub category opens: the category page (banner, status line, its collections
// as rows of video cards) and one whole collection as a grid that loads 50 videos at a time as
// it is scrolled. Each page's state follows the catalogue's cells; the page keeps nothing else.

#include "core/utils/QueuedOnce.h"
#include "features/free_hub/HubRows.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <map>
#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::free_hub {

// Opens a category the way every caller does: the news and sports categories their own hubs,
// every other one its category page. Completes when the page closed.
QCoro::Task<> showHubCategory(QPointer<state::Container> container, state::HubCat category);

// A collection of the category page. Roles: "collectionId", "title", "logo", "viewAll" (the
// "View all N" label, empty without one), "items" (a model of HubVideoRow: the first 20).
struct HubCollectionRow {
    QString collectionId;
    QString title;
    QString logo;
    QString viewAll;
    QObject* items{nullptr};
    bool operator==(const HubCollectionRow&) const = default;
    [[nodiscard]] QString key() const { return collectionId; }
    static std::vector<state::RowRole<HubCollectionRow>> roles();
};

class HubCategoryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the category page's presenter")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString blurb READ blurb CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QColor tint READ tint CONSTANT)
    Q_PROPERTY(QString banner READ banner CONSTANT)
    // "loading", "error", "empty" or "" (the collections show).
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // Rows as HubCollectionRow; collections without videos are left out.
    Q_PROPERTY(QAbstractListModel* collections READ collections CONSTANT)
public:
    static constexpr int kRowItems = 20;

    HubCategoryState(state::Container* container, state::HubCat category, QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_category.title; }
    [[nodiscard]] QString blurb() const { return m_category.blurb; }
    [[nodiscard]] QString icon() const { return m_category.icon; }
    [[nodiscard]] QColor tint() const { return m_category.tint; }
    [[nodiscard]] QString banner() const { return hubAsset(m_category.banner); }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QString statusTitle() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QAbstractListModel* collections() { return &m_collections; }

    // Plays the video at `source` of a collection, with every video of its row as related clips.
    Q_INVOKABLE void play(const QString& collectionId, int source);
    // The whole collection as a page of its own.
    Q_INVOKABLE void openCollection(const QString& collectionId);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    [[nodiscard]] const state::HubCollection* find(const QString& collectionId) const;

    QPointer<state::Container> m_container;
    state::HubCat m_category;
    QList<state::HubCollection> m_list;
    QString m_status;
    state::RowListModel<HubCollectionRow> m_collections;
    std::map<QString, std::unique_ptr<state::RowListModel<HubVideoRow>>> m_items;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

class HubCollectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the category page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool error READ error NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    // Rows as HubVideoRow, every loaded video.
    Q_PROPERTY(QAbstractListModel* items READ items CONSTANT)
public:
    HubCollectionState(state::Container* container, QString collectionId, QString title, int total,
                       QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    // "50 of 60" while fewer than a known total are loaded, else the number loaded.
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool loading() const { return m_page.loading; }
    [[nodiscard]] bool error() const { return m_page.error; }
    [[nodiscard]] bool done() const { return m_page.done; }
    [[nodiscard]] QAbstractListModel* items() { return &m_items; }

    // The next page (nothing while one loads or once all are in).
    Q_INVOKABLE void loadMore();
    // Plays the video at `source` with every other loaded video as related clips.
    Q_INVOKABLE void play(int source);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    [[nodiscard]] state::HubCollectionNotifier* pager() const;

    QPointer<state::Container> m_container;
    QString m_collectionId;
    QString m_title;
    int m_total{0};
    state::HubCollectionPage m_page;
    state::RowListModel<HubVideoRow> m_items;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::free_hub
