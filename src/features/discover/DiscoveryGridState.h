#pragma once

// The full-screen grid of a discovery list: its title and one poster card per film or series, in
// list order; choosing a card opens the title's page on top.

#include "features/discover/DiscoverRules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::discover {

class DiscoveryGridState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by openDiscoveryGrid")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Roles of MixedCardRow.
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    DiscoveryGridState(QPointer<state::Container> container, QString title, QList<state::CatalogueTitle> items,
                       QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QAbstractListModel* cards() { return &m_cards; }
    [[nodiscard]] int count() const { return int(m_items.size()); }
    [[nodiscard]] const QList<state::CatalogueTitle>& items() const { return m_items; }

    Q_INVOKABLE [[nodiscard]] int columnsFor(double width) const { return discoveryGridLayout(width).columns; }
    Q_INVOKABLE [[nodiscard]] double cardWidthFor(double width) const { return discoveryGridLayout(width).cardWidth; }
    Q_INVOKABLE void open(int index);

private:
    QPointer<state::Container> m_container;
    QString m_title;
    QList<state::CatalogueTitle> m_items;
    state::RowListModel<MixedCardRow> m_cards;
};

} // namespace tarvo::features::discover
