#pragma once

// One list model for every list a view shows.
//
// A row type is a plain struct that says who it is and what a delegate may read:
//
//     struct ChipRow {
//         QString id;
//         QString label;
//         bool operator==(const ChipRow&) const = default;
//         // Rows with the same key are the same item: an update keeps its delegate.
//         [[nodiscard]] const QString& key() const { return id; }
//         // Roles, in order: "chipId" (string), "label" (string).
//         static std::vector<tarvo::state::RowRole<ChipRow>> roles() {
//             return {{"chipId", &ChipRow::id}, {"label", &ChipRow::label}};
//         }
//     };
//
// and `RowListModel<ChipRow>` holds a `std::vector<ChipRow>` behind `QAbstractListModel`. The
// object that owns the list keeps the model as a member and shows it to QML as
// `Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)`; a delegate reads the roles by name
// (`required property string label`). `setRows(newRows)`
// compares the new rows with the shown ones by key and reports only what changed: removed runs,
// moved rows, inserted runs and `dataChanged` (with the roles whose values differ) for rows that
// stayed but changed. A view therefore keeps its delegates, its current index and its scroll
// position. When the keys are the same in the same order (the usual update) nothing but
// `dataChanged` is sent. Duplicate keys are matched in order (the first old "a" is the first new
// "a"). A change that would need so many moves or runs that replaying them costs more than
// rebuilding the view is sent as one reset.
//
// `followCell` keeps a model equal to a cell's rows (see the end of this file).

#include "state/cells/Cell.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvo::state {

// One role of a row type: the name delegates use and how to read it from a row.
template <typename Row>
struct RowRole {
    QByteArray name;
    std::function<QVariant(const Row&)> value;

    // A role that reads a data member as it is.
    template <typename M>
    RowRole(QByteArray roleName, M Row::*member)
        : name(std::move(roleName)), value([member](const Row& r) { return QVariant::fromValue(r.*member); }) {}
    // A role computed from the row.
    template <typename Fn>
    requires std::is_invocable_r_v<QVariant, Fn, const Row&> RowRole(QByteArray roleName, Fn fn)
        : name(std::move(roleName)), value(std::move(fn)) {}
};

// What RowListModel needs of a row type: equality, a key with qHash and ==, and a role table.
template <typename Row>
concept ListRow = std::equality_comparable<Row> && std::copy_constructible<Row> && requires(const Row& r) {
    {r.key()};
    { Row::roles() } -> std::convertible_to<std::vector<RowRole<Row>>>;
};

// The non-template part: the QObject, the role names and the `count` property for QML.
class RowListModelBase : public QAbstractListModel {
    Q_OBJECT
    // Number of rows; changes with every insert, removal or reset.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RowListModelBase(QList<QByteArray> roleNames, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return rowCount(); }
    // The role number for a role name (-1 when the row type has no such role).
    [[nodiscard]] int roleOf(const QByteArray& name) const;

    // Replacing rows would cost this many row shifts or more: a reset is sent instead (see below).
    static constexpr qsizetype kResetBudget = 4'000'000;

Q_SIGNALS:
    void countChanged();

protected:
    // Role numbers start here, in the order of the row type's table.
    static constexpr int kFirstRole = Qt::UserRole + 1;
    [[nodiscard]] virtual qsizetype size() const = 0;
    // Sends dataChanged for rows [first, last] with the given role indices (into the table).
    void emitChanged(qsizetype first, qsizetype last, const std::vector<int>& roleIndices);
    void emitCountIfChanged(qsizetype before);
    // The longest run of increasing values; marks its members in `keep`.
    static void markLongestIncreasing(const std::vector<int>& values, std::vector<char>& keep);

    QList<QByteArray> m_roleNames;
};

template <ListRow Row>
class RowListModel : public RowListModelBase {
public:
    using Key = std::decay_t<decltype(std::declval<const Row&>().key())>;

    explicit RowListModel(QObject* parent = nullptr) : RowListModel(Row::roles(), parent) {}

    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }
    [[nodiscard]] const Row& at(qsizetype i) const { return m_rows[static_cast<size_t>(i)]; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const int r = role - kFirstRole;
        if (r < 0 || r >= static_cast<int>(m_roles.size())) return {};
        return m_roles[static_cast<size_t>(r)].value(m_rows[static_cast<size_t>(index.row())]);
    }

    // Makes the model hold `next`, reporting only the difference (see the top of this file).
    void setRows(std::vector<Row> next) {
        const qsizetype before = size();
        if (m_rows.empty() && next.empty()) return;
        // The common head and tail by key; only the middle can have structural changes.
        size_t head = 0;
        const size_t common = std::min(m_rows.size(), next.size());
        while (head < common && m_rows[head].key() == next[head].key()) ++head;
        size_t tail = 0;
        while (tail < common - head && m_rows[m_rows.size() - 1 - tail].key() == next[next.size() - 1 - tail].key())
            ++tail;
        if (head + tail < m_rows.size() || head + tail < next.size()) {
            if (!reshape(head, m_rows.size() - tail, next, head, next.size() - tail)) {
                beginResetModel();
                m_rows = std::move(next);
                endResetModel();
                emitCountIfChanged(before);
                return;
            }
        }
        updateValues(next);
        emitCountIfChanged(before);
    }

protected:
    [[nodiscard]] qsizetype size() const override { return static_cast<qsizetype>(m_rows.size()); }

private:
    RowListModel(std::vector<RowRole<Row>> roles, QObject* parent)
        : RowListModelBase(namesOf(roles), parent), m_roles(std::move(roles)) {}

    static QList<QByteArray> namesOf(const std::vector<RowRole<Row>>& roles) {
        QList<QByteArray> names;
        for (const auto& r : roles) names.append(r.name);
        return names;
    }

    // Removes, moves and inserts rows of the old range [from, to) so that its keys become those
    // of next[nFrom, nTo). False (and nothing done) when a reset is cheaper.
    bool reshape(size_t from, size_t to, const std::vector<Row>& next, size_t nFrom, size_t nTo) {
        if (from == to) { // only new rows (also a first fill): one inserted run
            beginInsertRows({}, static_cast<int>(nFrom), static_cast<int>(nTo - 1));
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(from),
                          next.begin() + static_cast<std::ptrdiff_t>(nFrom),
                          next.begin() + static_cast<std::ptrdiff_t>(nTo));
            endInsertRows();
            return true;
        }
        if (nFrom == nTo) { // only rows gone: one removed run
            beginRemoveRows({}, static_cast<int>(from), static_cast<int>(to - 1));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(from),
                         m_rows.begin() + static_cast<std::ptrdiff_t>(to));
            endRemoveRows();
            return true;
        }
        if (moveOfOneRow(from, to, next, nFrom, nTo)) return true;
        // Where each old row goes in `next` (-1: removed). Equal keys pair up in order.
        QHash<Key, int> firstOf;
        firstOf.reserve(static_cast<qsizetype>(nTo - nFrom));
        std::vector<int> nextSame(nTo - nFrom, -1);
        for (size_t i = nTo; i-- > nFrom;) {
            const Key& k = next[i].key();
            auto it = firstOf.find(k);
            if (it != firstOf.end()) {
                nextSame[i - nFrom] = *it;
                *it = static_cast<int>(i);
            } else {
                firstOf.insert(k, static_cast<int>(i));
            }
        }
        std::vector<int> target; // for the old rows of the range, in order
        target.reserve(to - from);
        std::vector<char> matched(nTo - nFrom, 0);
        for (size_t i = from; i < to; ++i) {
            auto it = firstOf.find(m_rows[i].key());
            if (it == firstOf.end() || *it < 0) {
                target.push_back(-1);
                continue;
            }
            const int t = *it;
            target.push_back(t);
            matched[static_cast<size_t>(t) - nFrom] = 1;
            *it = nextSame[static_cast<size_t>(t) - nFrom];
        }
        std::vector<int> kept; // targets of the rows that stay, in old order
        kept.reserve(target.size());
        for (int t : target)
            if (t >= 0) kept.push_back(t);
        std::vector<char> stays;
        markLongestIncreasing(kept, stays);

        // Each removed run, move and inserted run shifts up to the whole vector (and the view).
        qsizetype steps = 0;
        for (size_t i = 0; i < target.size(); ++i)
            if (target[i] < 0 && (i == 0 || target[i - 1] >= 0)) ++steps;
        for (char s : stays)
            if (!s) ++steps;
        for (size_t i = 0; i < matched.size(); ++i)
            if (!matched[i] && (i == 0 || matched[i - 1])) ++steps;
        const qsizetype width = static_cast<qsizetype>(std::max(m_rows.size(), next.size()));
        if (steps > 1 && steps * width >= kResetBudget) return false;

        // 1. Removed runs, from the back so the earlier indices hold.
        for (size_t end = target.size(); end > 0;) {
            if (target[end - 1] >= 0) {
                --end;
                continue;
            }
            size_t start = end - 1;
            while (start > 0 && target[start - 1] < 0) --start;
            const auto first = static_cast<int>(from + start);
            const auto last = static_cast<int>(from + end - 1);
            beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            endRemoveRows();
            end = start;
        }

        // 2. Rows outside the longest in-order run move, in target order, to just after the
        // placed row that precedes them in `next`.
        std::vector<int> place = kept; // target of each row now in the range
        std::vector<char> placed = stays;
        std::vector<std::pair<int, size_t>> moving; // (target, index into kept)
        for (size_t i = 0; i < kept.size(); ++i)
            if (!stays[i]) moving.emplace_back(kept[i], i);
        std::sort(moving.begin(), moving.end());
        for (const auto& [t, _] : moving) {
            size_t at = 0;
            while (place[at] != t) ++at;
            size_t dest = 0; // insertion point, counted before the move
            for (size_t j = 0; j < place.size(); ++j)
                if (placed[j] && place[j] < t) dest = j + 1;
            const auto src = static_cast<int>(from + at);
            const auto dst = static_cast<int>(from + dest);
            if (dest != at && dest != at + 1) {
                beginMoveRows({}, src, src, {}, dst);
                moveOne(m_rows, from + at, from + dest);
                moveOne(place, at, dest);
                moveOne(placed, at, dest);
                endMoveRows();
            }
            const size_t now = dest > at ? dest - 1 : dest;
            placed[now] = 1;
        }

        // 3. Inserted runs, in order: everything before a run's place is already in place.
        for (size_t i = nFrom; i < nTo;) {
            if (matched[i - nFrom]) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < nTo && !matched[end - nFrom]) ++end;
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(i),
                          next.begin() + static_cast<std::ptrdiff_t>(i),
                          next.begin() + static_cast<std::ptrdiff_t>(end));
            endInsertRows();
            i = end;
        }
        return true;
    }

    // The middle of a one-row move (the usual reorder) is the whole range between its two places:
    // found by comparing keys in step, which costs far less than matching them through a hash.
    bool moveOfOneRow(size_t from, size_t to, const std::vector<Row>& next, size_t nFrom, size_t nTo) {
        const size_t n = to - from;
        if (n < 2 || n != nTo - nFrom) return false;
        auto same = [&](size_t oldAt, size_t newAt, size_t count) {
            for (size_t i = 0; i < count; ++i)
                if (!(m_rows[oldAt + i].key() == next[newAt + i].key())) return false;
            return true;
        };
        size_t src = 0;
        size_t dst = 0;
        if (m_rows[from].key() == next[nTo - 1].key() && same(from + 1, nFrom, n - 1)) {
            src = from; // the first row went to the end
            dst = to;
        } else if (m_rows[to - 1].key() == next[nFrom].key() && same(from, nFrom + 1, n - 1)) {
            src = to - 1; // the last row went to the front
            dst = from;
        } else {
            return false;
        }
        beginMoveRows({}, static_cast<int>(src), static_cast<int>(src), {}, static_cast<int>(dst));
        moveOne(m_rows, src, dst);
        endMoveRows();
        return true;
    }

    // Moves element `from` so that it lands before the element that was at `before`.
    template <typename V>
    static void moveOne(V& v, size_t from, size_t before) {
        if (before > from) std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + before);
        else std::rotate(v.begin() + before, v.begin() + from, v.begin() + from + 1);
    }

    // The keys now match `next` in order: takes the new values, one dataChanged per run of
    // changed rows with the roles that differ in it (a row whose roles all read the same, like
    // before, is taken silently).
    void updateValues(std::vector<Row>& next) {
        std::vector<int> runRoles;
        qsizetype runStart = -1;
        auto flush = [&](qsizetype end) {
            if (runStart < 0) return;
            emitChanged(runStart, end - 1, runRoles);
            runStart = -1;
            runRoles.clear();
        };
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] == next[i]) {
                flush(static_cast<qsizetype>(i));
                continue;
            }
            bool differs = false;
            for (size_t r = 0; r < m_roles.size(); ++r) {
                if (m_roles[r].value(m_rows[i]) == m_roles[r].value(next[i])) continue;
                differs = true;
                if (std::find(runRoles.begin(), runRoles.end(), static_cast<int>(r)) == runRoles.end())
                    runRoles.push_back(static_cast<int>(r));
            }
            m_rows[i] = std::move(next[i]);
            if (!differs) flush(static_cast<qsizetype>(i));
            else if (runStart < 0) runStart = static_cast<qsizetype>(i);
        }
        flush(size());
    }

    std::vector<RowRole<Row>> m_roles;
    std::vector<Row> m_rows;
};

// ---- following a cell -------------------------------------------------------------------------

namespace detail {
template <typename T>
struct IsAsyncValue : std::false_type {};
template <typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {};
} // namespace detail

// Keeps `model` equal to `rowsOf(cell.get())`: sets it now, and after each change of the cell on
// the next turn of the event loop (a burst of changes gives one update). Ends with the model or
// the cell.
template <typename Row, typename CellT, typename Fn>
QMetaObject::Connection followCell(RowListModel<Row>& model, CellT& cell, Fn rowsOf) {
    QPointer<CellT> guarded(&cell);
    auto refresh = std::make_shared<std::function<void()>>([&model, guarded, rowsOf] {
        if (guarded) model.setRows(rowsOf(guarded->get()));
    });
    (*refresh)();
    auto pending = std::make_shared<bool>(false);
    return QObject::connect(&cell, &CellBase::changed, &model, [&model, refresh, pending] {
        if (*pending) return;
        *pending = true;
        QMetaObject::invokeMethod(
            &model,
            [refresh, pending] {
                *pending = false;
                (*refresh)();
            },
            Qt::QueuedConnection);
    });
}

// The same for a cell that holds the rows: a value cell of `std::vector<Row>`, or an asynchronous
// one (the rows it has, also the previous ones while it reloads; none while it has none).
template <typename Row, typename CellT>
QMetaObject::Connection followCell(RowListModel<Row>& model, CellT& cell) {
    return followCell(model, cell, [](const auto& v) {
        if constexpr (detail::IsAsyncValue<std::decay_t<decltype(v)>>::value) {
            return v.data ? *v.data : std::vector<Row>{};
        } else {
            return std::vector<Row>(v);
        }
    });
}

// Follows the provider's cell in `container`.
template <typename Row, typename P>
QMetaObject::Connection followCell(RowListModel<Row>& model, Container& container, const P& provider) {
    return followCell(model, container.cell(provider));
}

} // namespace tarvo::state
