#pragma once

// The whole trending list as a page of posters: the belt on the home page shows the first 15,
// this page every entry, and a poster opens its film's or series' page.

#include "features/home/HomeScreenState.h"

#include "state/home/Top10Cells.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::home {

class TrendingViewAllState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
public:
    TrendingViewAllState(state::Container* container, const QList<state::TrendingItem>& items,
                         QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* cards() { return &m_cards; }
    [[nodiscard]] const QList<HomeTitle>& titles() const { return m_titles; }

    // The page of the entry at `source`.
    Q_INVOKABLE void open(int source);

private:
    QPointer<state::Container> m_container;
    QList<HomeTitle> m_titles;
    state::RowListModel<HomeCardRow> m_cards;
};

// Pushes the page over the window's navigator; completes when it closed.
QCoro::Task<> showTrendingViewAll(QPointer<state::Container> container, QList<state::TrendingItem> items);

} // namespace tarvo::features::home
