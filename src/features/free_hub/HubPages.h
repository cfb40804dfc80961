#pragma once

// The pages one Free Hub category opens: the category page (banner, status line, its collections
// as rows of video cards and, for the live cameras, one rail of live cameras per city), one whole
// collection as a grid that loads 50 videos at a time as it is scrolled, and all live cameras of
// one city. Each page's state follows the catalogue's and the cameras' cells; the page keeps
// nothing else.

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

// A city's rail of live cameras on the live cameras' page. Roles: "cityId", "name", "credit",
// "viewAll" (the "View all N" label, empty with 20 playable cameras or fewer), "cams" (a model of
// HubCamRow: the first 20 playable cameras).
struct HubCamRailRow {
    QString cityId;
    QString name;
    QString credit;
    QString viewAll;
    QObject* cams{nullptr};
    bool operator==(const HubCamRailRow&) const = default;
    [[nodiscard]] QString key() const { return cityId; }
    static std::vector<state::RowRole<HubCamRailRow>> roles();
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
    // Rows as HubCamRailRow, in the cities' order: only on the live cameras' page, and only the
    // cities with a playable camera (a city whose cameras failed or hold no live stream has none).
    Q_PROPERTY(QAbstractListModel* camRails READ camRails CONSTANT)
public:
    static constexpr int kRowItems = 20;
    static constexpr int kRailCams = 20;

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
    [[nodiscard]] QAbstractListModel* camRails() { return &m_camRails; }
    // Whether this page shows the cities' camera rails (the "live_cams" category only).
    [[nodiscard]] bool showsCams() const;
    // A city's playable cameras as last read (all of them, not only the 20 its rail shows).
    [[nodiscard]] QList<state::CityCam> playableCams(const QString& cityId) const {
        const auto it = m_playable.find(cityId);
        return it == m_playable.end() ? QList<state::CityCam>{} : it->second;
    }

    // Plays the video at `source` of a collection, with every video of its row as related clips.
    Q_INVOKABLE void play(const QString& collectionId, int source);
    // The whole collection as a page of its own.
    Q_INVOKABLE void openCollection(const QString& collectionId);
    // Plays the camera at `source` of a city's rail, with every playable camera of that city as
    // related clips.
    Q_INVOKABLE void playCam(const QString& cityId, int source);
    // All playable cameras of a city as a page of their own.
    Q_INVOKABLE void openCamGroup(const QString& cityId);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void refreshRails();
    [[nodiscard]] const state::HubCollection* find(const QString& collectionId) const;

    QPointer<state::Container> m_container;
    state::HubCat m_category;
    QList<state::HubCollection> m_list;
    QString m_status;
    state::RowListModel<HubCollectionRow> m_collections;
    std::map<QString, std::unique_ptr<state::RowListModel<HubVideoRow>>> m_items;
    QList<state::CityCamCity> m_cities;
    // Per city: its playable cameras as last read, and the page's watch on its cell.
    std::map<QString, QList<state::CityCam>> m_playable;
    std::map<QString, QMetaObject::Connection> m_camWatches;
    state::RowListModel<HubCamRailRow> m_camRails;
    std::map<QString, std::unique_ptr<state::RowListModel<HubCamRow>>> m_camItems;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

// All live cameras of one city: a grid of camera cards under the city's name and their number.
class HubCamGroupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live cameras' page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString countText READ countText CONSTANT)
    // Rows as HubCamRow, every camera of the group.
    Q_PROPERTY(QAbstractListModel* cams READ cams CONSTANT)
public:
    HubCamGroupState(state::Container* container, QString title, QList<state::CityCam> cams, QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString countText() const { return QString::number(m_list.size()); }
    [[nodiscard]] QAbstractListModel* cams() { return &m_cams; }
    [[nodiscard]] const QList<state::CityCam>& list() const { return m_list; }

    // Plays the camera at `source` with every camera of the group as related clips.
    Q_INVOKABLE void play(int source);

private:
    QPointer<state::Container> m_container;
    QString m_title;
    QList<state::CityCam> m_list;
    state::RowListModel<HubCamRow> m_cams;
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
