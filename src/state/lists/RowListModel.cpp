/*
 * Holds the parts of the list model that do not depend on the row type: role names and numbers,
 * change signals, and the search for rows that can stay put during a reorder. The row template
 * supplies size() and calls the rest from setRows.
 */
#include "state/lists/RowListModel.h"

namespace tarvo::state {

RowListModelBase::RowListModelBase(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames)) {}

int RowListModelBase::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(size());
}

QHash<int, QByteArray> RowListModelBase::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roleNames.size(); ++i) names.insert(kFirstRole + i, m_roleNames[i]);
    return names;
}

int RowListModelBase::roleOf(const QByteArray& name) const {
    const auto i = m_roleNames.indexOf(name);
    return i < 0 ? -1 : kFirstRole + static_cast<int>(i);
}

void RowListModelBase::emitChanged(qsizetype first, qsizetype last, const std::vector<int>& roleIndices) {
    QList<int> roles;
    roles.reserve(static_cast<qsizetype>(roleIndices.size()));
    for (int r : roleIndices) roles.append(kFirstRole + r);
    std::sort(roles.begin(), roles.end());
    Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)), roles);
}

// A pure move or value change leaves the size equal and sends nothing.
void RowListModelBase::emitCountIfChanged(qsizetype before) {
    if (size() != before) Q_EMIT countChanged();
}

void RowListModelBase::markLongestIncreasing(const std::vector<int>& values, std::vector<char>& keep) {
    // Patience sorting: tails[k] is the index of the smallest last value of an increasing run of
    // length k + 1; prev links each member to the one before it in its run.
    keep.assign(values.size(), 0);
    std::vector<size_t> tails;
    std::vector<qsizetype> prev(values.size(), -1);
    for (size_t i = 0; i < values.size(); ++i) {
        // Takes the first tail that is not smaller, so runs increase strictly. For values 2, 0, 1
        // the 0 replaces the 2, the 1 extends the run, and keep becomes 0, 1, 1: only the first
        // row has to move.
        auto pos = std::lower_bound(tails.begin(), tails.end(), values[i],
                                    [&](size_t t, int v) { return values[t] < v; });
        if (pos != tails.begin()) prev[i] = static_cast<qsizetype>(*(pos - 1));
        if (pos == tails.end()) tails.push_back(i);
        else *pos = i;
    }
    if (tails.empty()) return;
    for (qsizetype i = static_cast<qsizetype>(tails.back()); i >= 0; i = prev[static_cast<size_t>(i)])
        keep[static_cast<size_t>(i)] = 1;
}

} // namespace tarvo::state
