#pragma once

// The Free Hub tab: the rotating hero (five slides, a new one every 8 s while focus is elsewhere),
// the shelf of category cards by group with the free features' launchers among them, and the
// featured channels. It follows the catalogue's cells and sends no request of its own.

#include "core/utils/Clock.h"
#include "core/utils/QueuedOnce.h"
#include "features/free_hub/HubRows.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <map>
#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::free_hub {

class HubScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Rows as HubHeroRow.
    Q_PROPERTY(QAbstractListModel* slides READ slides CONSTANT)
    Q_PROPERTY(int slide READ slide NOTIFY slideChanged)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)
    // The current slide's copy.
    Q_PROPERTY(QString slideTitle READ slideTitle NOTIFY slideChanged)
    Q_PROPERTY(QString slideBody READ slideBody NOTIFY slideChanged)
    Q_PROPERTY(QString slideAction READ slideAction NOTIFY slideChanged)
    // Rows as HubShelfSectionRow.
    Q_PROPERTY(QAbstractListModel* shelf READ shelf CONSTANT)
    // Rows as HubFeaturedRow; empty while the answer is loading or failed.
    Q_PROPERTY(QAbstractListModel* featured READ featured CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
public:
    static constexpr qint64 kHeroPeriodMs = 8'000;

    explicit HubScreenState(QObject* parent = nullptr);
    HubScreenState(state::Container* container, QObject* parent);
    ~HubScreenState() override;

    [[nodiscard]] QAbstractListModel* slides() { return &m_slides; }
    [[nodiscard]] int slide() const { return m_slide; }
    [[nodiscard]] int slideCount() const { return int(hubHeroSlides().size()); }
    [[nodiscard]] QString slideTitle() const { return current().title; }
    [[nodiscard]] QString slideBody() const { return current().body; }
    [[nodiscard]] QString slideAction() const { return current().action; }
    [[nodiscard]] QAbstractListModel* shelf() { return &m_shelf; }
    [[nodiscard]] QAbstractListModel* featured() { return &m_featured; }
    [[nodiscard]] QColor accent() const { return kHubAccent; }

    // Focus came into the hero or left it: the slide timer stops while it is inside.
    Q_INVOKABLE void setHeroFocused(bool focused);
    // One slide on or back (wrapping), then a fresh 8 s period.
    Q_INVOKABLE void stepHero(int delta);
    // The current slide's category.
    Q_INVOKABLE void openSlide();
    // A shelf card: a category by slug, or a launcher by feature id.
    Q_INVOKABLE void openCard(const QString& cardId, bool feature);
    // A featured channel: its category, or Game Shows when none matches.
    Q_INVOKABLE void openFeatured(int source);

    // Opens a category as the hub does (news and sports to their own hubs).
    static void openCategory(state::Container& container, const state::HubCat& category);

Q_SIGNALS:
    void slideChanged();

private:
    void refresh();
    void arm();
    [[nodiscard]] QList<state::HubCat> categories() const;
    [[nodiscard]] const HubHeroRow& current() const {
        return hubHeroSlides().at(std::size_t(std::clamp(m_slide, 0, slideCount() - 1)));
    }

    QPointer<state::Container> m_container;
    state::RowListModel<HubHeroRow> m_slides;
    state::RowListModel<HubShelfSectionRow> m_shelf;
    state::RowListModel<HubFeaturedRow> m_featured;
    std::map<QString, std::unique_ptr<state::RowListModel<HubShelfCardRow>>> m_sectionCards;
    QList<state::HubFeatured> m_featuredList;
    int m_slide{0};
    bool m_heroFocused{false};
    Clock::TimerId m_timer{0};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::free_hub
