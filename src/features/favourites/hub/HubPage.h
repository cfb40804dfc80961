#pragma once

// What the hub's cards and grids need of the page they sit on, the hub or a group's page: its
// focus memory, and the select and more-options actions of the card at a place of a rail's list.

#include "features/favourites/hub/HubFocusMemory.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::favourites {

class HubPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the hub and the group page make their own")
    Q_PROPERTY(tarvo::features::favourites::HubFocusMemory* memory READ memory CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] HubFocusMemory* memory() { return &m_memory; }
    Q_INVOKABLE virtual void open(const QString& rail, int source) {
        (void)rail;
        (void)source;
    }
    Q_INVOKABLE virtual void menu(const QString& rail, int source) {
        (void)rail;
        (void)source;
    }

protected:
    HubFocusMemory m_memory;
};

} // namespace tarvo::features::favourites
