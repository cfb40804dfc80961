#pragma once

// The list model for lists of hundreds of thousands of items (a big playlist's channels): it holds
// the list a cell gave (a QList, implicitly shared, so nothing is copied) and reads each role of a
// row when a delegate asks for it. Nothing is built per row, however long the list.
//
// Updates follow RowListModel's rules where they are cheap: `setItems` with the same list (the
// same shared data) sends nothing; with another list, the common head and tail by key stay, and a
// single inserted or removed run, or a single moved row, between them is sent as such; anything
// else is one reset. The rows that stayed get one dataChanged. What a role reads from outside the
// item (a highlight, a mark) changes through `refresh(roles)`, one dataChanged over every row:
// views re-read only the delegates they hold.

#include "state/lists/RowListModel.h"

#include <QList>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvo::state {

template <typename Item>
class SharedRowListModel : public RowListModelBase {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const Item&)> value;
    };
    // `key(item)` tells items apart like RowListModel's row keys (equal keys: the same item).
    template <typename KeyFn>
    SharedRowListModel(std::vector<Role> roles, KeyFn key, QObject* parent = nullptr)
        : RowListModelBase(namesOf(roles), parent), m_roles(std::move(roles)),
          m_sameItem([key](const Item& a, const Item& b) { return key(a) == key(b); }) {}

    [[nodiscard]] const QList<Item>& items() const { return m_items; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const int r = role - kFirstRole;
        if (r < 0 || r >= static_cast<int>(m_roles.size())) return {};
        return m_roles[static_cast<size_t>(r)].value(m_items.at(index.row()));
    }

    // Makes the model show `next` (see the top of this file).
    void setItems(QList<Item> next) {
        const qsizetype before = size();
        if (next.constData() == m_items.constData() && next.size() == m_items.size()) return;
        const qsizetype common = std::min(m_items.size(), next.size());
        qsizetype head = 0;
        while (head < common && m_sameItem(m_items.at(head), next.at(head))) ++head;
        qsizetype tail = 0;
        while (tail < common - head &&
               m_sameItem(m_items.at(m_items.size() - 1 - tail), next.at(next.size() - 1 - tail)))
            ++tail;
        const qsizetype oldMiddle = m_items.size() - head - tail;
        const qsizetype newMiddle = next.size() - head - tail;
        if (oldMiddle == 0 && newMiddle > 0) {
            beginInsertRows({}, int(head), int(head + newMiddle - 1));
            m_items = std::move(next);
            endInsertRows();
        } else if (newMiddle == 0 && oldMiddle > 0) {
            beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
            m_items = std::move(next);
            endRemoveRows();
        } else if (oldMiddle > 1 && oldMiddle == newMiddle && movedOne(head, oldMiddle, next)) {
            // moved and taken over by movedOne
        } else if (oldMiddle > 0 || newMiddle > 0) {
            beginResetModel();
            m_items = std::move(next);
            endResetModel();
            emitCountIfChanged(before);
            return;
        } else {
            m_items = std::move(next);
        }
        // The rows that stayed may read differently now.
        if (!m_items.isEmpty()) emitChanged(0, m_items.size() - 1, allRoles());
        emitCountIfChanged(before);
    }

    // Roles read from outside the items changed: every row is read again for them.
    void refresh(const std::vector<QByteArray>& roleNames) {
        if (m_items.isEmpty()) return;
        std::vector<int> indices;
        for (const QByteArray& name : roleNames)
            for (size_t r = 0; r < m_roles.size(); ++r)
                if (m_roles[r].name == name) indices.push_back(int(r));
        if (!indices.empty()) emitChanged(0, m_items.size() - 1, indices);
    }

protected:
    [[nodiscard]] qsizetype size() const override { return m_items.size(); }

private:
    static QList<QByteArray> namesOf(const std::vector<Role>& roles) {
        QList<QByteArray> names;
        for (const auto& r : roles) names.append(r.name);
        return names;
    }
    [[nodiscard]] std::vector<int> allRoles() const {
        std::vector<int> all(m_roles.size());
        for (size_t r = 0; r < all.size(); ++r) all[r] = int(r);
        return all;
    }
    // The middle [from, from + n) is one row moved from one end of it to the other (the usual
    // reorder): sent as that move.
    bool movedOne(qsizetype from, qsizetype n, QList<Item>& next) {
        const auto same = [&](qsizetype oldAt, qsizetype newAt, qsizetype count) {
            for (qsizetype i = 0; i < count; ++i)
                if (!m_sameItem(m_items.at(oldAt + i), next.at(newAt + i))) return false;
            return true;
        };
        const qsizetype last = from + n - 1;
        int src = 0;
        int dst = 0;
        if (m_sameItem(m_items.at(from), next.at(last)) && same(from + 1, from, n - 1)) {
            src = int(from); // the first row went to the end
            dst = int(from + n);
        } else if (m_sameItem(m_items.at(last), next.at(from)) && same(from, from + 1, n - 1)) {
            src = int(last); // the last row went to the front
            dst = int(from);
        } else {
            return false;
        }
        beginMoveRows({}, src, src, {}, dst);
        m_items = std::move(next);
        endMoveRows();
        return true;
    }

    std::vector<Role> m_roles;
    std::function<bool(const Item&, const Item&)> m_sameItem;
    QList<Item> m_items;
};

} // namespace tarvo::state
