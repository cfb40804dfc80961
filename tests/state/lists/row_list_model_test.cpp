#include "core/utils/Clock.h"
#include "state/lists/RowListModel.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>

#include <random>

using namespace tarvo::state;
using tarvo::test::waitUntil;

namespace {

struct Item {
    QString id;
    QString title;
    int hidden{0}; // not a role: a change of it alone is nothing a view can see
    bool operator==(const Item&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    static std::vector<RowRole<Item>> roles() {
        return {{"itemId", &Item::id}, {"title", &Item::title}, {"loud", [](const Item& i) {
                                                                     return QVariant(i.title.toUpper());
                                                                 }}};
    }
};
using Model = RowListModel<Item>;

// "a b=B c": keys a, b, c; b's title is "B", the others' titles are their keys.
std::vector<Item> items(const QString& spec) {
    std::vector<Item> out;
    for (const auto& token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto parts = token.split(QLatin1Char('='));
        out.push_back({parts[0], parts.value(1, parts[0])});
    }
    return out;
}

QString keysOf(const std::vector<Item>& rows) {
    QStringList keys;
    for (const auto& r : rows) keys << r.id;
    return keys.join(QLatin1Char(' '));
}

// Replays the model's signals on a copy of the rows it showed, reading values only where a
// signal says they are new or changed; also counts the signals by kind.
class Mirror {
public:
    explicit Mirror(Model& m) : m_model(m), m_rows(m.rows()) {
        const int idRole = m.roleOf("itemId");
        const int titleRole = m.roleOf("title");
        auto fetch = [this, idRole, titleRole](int row) {
            const auto i = m_model.index(row);
            return Item{i.data(idRole).toString(), i.data(titleRole).toString()};
        };
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &m, [this](const QModelIndex&, int first, int last) {
            ++removes;
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m,
                         [this, fetch](const QModelIndex&, int first, int last) {
                             ++inserts;
                             for (int r = first; r <= last; ++r) m_rows.insert(m_rows.begin() + r, fetch(r));
                         });
        QObject::connect(&m, &QAbstractItemModel::rowsMoved, &m,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int dest) {
                             ++moves;
                             auto b = m_rows.begin();
                             if (dest > last) std::rotate(b + first, b + last + 1, b + dest);
                             else std::rotate(b + dest, b + first, b + last + 1);
                         });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, &m,
                         [this, fetch, titleRole](const QModelIndex& tl, const QModelIndex& br, const QList<int>& r) {
                             ++changes;
                             changedRows += br.row() - tl.row() + 1;
                             if (!r.contains(titleRole)) ++changesWithoutTitle;
                             for (int row = tl.row(); row <= br.row(); ++row) m_rows[row].title = fetch(row).title;
                         });
        QObject::connect(&m, &QAbstractItemModel::modelReset, &m, [this, fetch] {
            ++resets;
            m_rows.clear();
            for (int r = 0; r < m_model.rowCount(); ++r) m_rows.push_back(fetch(r));
        });
    }
    [[nodiscard]] const std::vector<Item>& rows() const { return m_rows; }

    int removes{0}, inserts{0}, moves{0}, changes{0}, changedRows{0}, changesWithoutTitle{0}, resets{0};

private:
    Model& m_model;
    std::vector<Item> m_rows;
};

// Sets `next` on a model that holds `old` and checks that the signals turn `old` into `next`.
struct Applied {
    int removes, inserts, moves, changes, changedRows, resets;
    bool operator==(const Applied&) const = default;
};
Applied replay(const std::vector<Item>& old, const std::vector<Item>& next) {
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(old);
    Mirror mirror(model);
    model.setRows(next);
    EXPECT_EQ(model.rows(), next);
    EXPECT_EQ(mirror.rows(), next) << "signals applied to the old rows give " << keysOf(mirror.rows()).toStdString();
    EXPECT_EQ(mirror.changesWithoutTitle, 0);
    return {mirror.removes, mirror.inserts, mirror.moves, mirror.changes, mirror.changedRows, mirror.resets};
}

} // namespace

TEST(RowListModel, ReportsExactlyWhatChanged) {
    struct Case {
        const char* name;
        QString old;
        QString next;
        Applied expected; // removes, inserts, moves, changes, changed rows, resets
    };
    const Case cases[] = {
        {"same rows", "a b c", "a b c", {0, 0, 0, 0, 0, 0}},
        {"one value", "a b c d", "a b=B c d", {0, 0, 0, 1, 1, 0}},
        {"two neighbours", "a b c d", "a b=B c=C d", {0, 0, 0, 1, 2, 0}},
        {"two apart", "a b c d", "a=A b c d=D", {0, 0, 0, 2, 2, 0}},
        {"insert in the middle", "a b c", "a x b c", {0, 1, 0, 0, 0, 0}},
        {"insert a run at the front", "a b", "x y a b", {0, 1, 0, 0, 0, 0}},
        {"insert at the end", "a b", "a b x", {0, 1, 0, 0, 0, 0}},
        {"remove in the middle", "a b c d", "a c d", {1, 0, 0, 0, 0, 0}},
        {"remove two runs", "a b c d e f", "a d f", {2, 0, 0, 0, 0, 0}},
        {"move to the end", "a b c d e", "b c d e a", {0, 0, 1, 0, 0, 0}},
        {"move to the front", "a b c d e", "e a b c d", {0, 0, 1, 0, 0, 0}},
        {"swap neighbours", "a b c d", "a c b d", {0, 0, 1, 0, 0, 0}},
        {"reverse", "a b c d", "d c b a", {0, 0, 3, 0, 0, 0}},
        {"moved and changed", "a b c", "c=C a b", {0, 0, 1, 1, 1, 0}},
        {"mixed", "a b c d e", "x e=E b d y", {2, 2, 1, 1, 1, 0}},
        {"all replaced", "a b c", "x y z", {1, 1, 0, 0, 0, 0}},
        {"empty to full", "", "a b c", {0, 1, 0, 0, 0, 0}},
        {"full to empty", "a b c", "", {1, 0, 0, 0, 0, 0}},
        {"empty to empty", "", "", {0, 0, 0, 0, 0, 0}},
        {"duplicate keys pair up in order", "a a b", "a b a", {0, 0, 1, 0, 0, 0}},
        {"one of duplicates removed", "a b a", "a a", {1, 0, 0, 0, 0, 0}},
        {"one of duplicates changed", "a a a", "a a=X a", {0, 0, 0, 1, 1, 0}},
        {"duplicates added", "a", "a a a", {0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replay(items(c.old), items(c.next)), c.expected);
    }
}

TEST(RowListModel, RandomEditsReplayToTheNewRows) {
    std::mt19937 rng(26);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> len(0, 12);
        std::uniform_int_distribution<int> key(0, 14); // small key space: duplicates happen
        std::uniform_int_distribution<int> coin(0, 3);
        std::vector<Item> old, next;
        for (int i = len(rng); i > 0; --i) old.push_back({QString::number(key(rng)), QStringLiteral("t")});
        next = old;
        std::shuffle(next.begin(), next.end(), rng);
        if (!next.empty() && coin(rng) == 0) next.erase(next.begin() + (rng() % next.size()));
        for (int i = coin(rng); i > 0; --i)
            next.insert(next.begin() + (rng() % (next.size() + 1)), {QString::number(key(rng)), QStringLiteral("t")});
        for (auto& r : next)
            if (coin(rng) == 0) r.title = QStringLiteral("u");
        const auto seen = replay(old, next);
        EXPECT_EQ(seen.resets, 0);
    }
}

TEST(RowListModel, ARowKeepsItsIdentityThroughMovesAndInserts) {
    Model model;
    model.setRows(items("a b c d"));
    QPersistentModelIndex c(model.index(2));
    model.setRows(items("x c=C a b d"));
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(c.data(model.roleOf("title")).toString(), "C");
    EXPECT_EQ(c.data(model.roleOf("loud")).toString(), "C");
    model.setRows(items("x a b d"));
    EXPECT_FALSE(c.isValid());
}

TEST(RowListModel, ChangesOutsideTheRolesAreTakenWithoutSignals) {
    Model model;
    model.setRows(items("a b"));
    Mirror mirror(model);
    auto next = items("a b");
    next[1].hidden = 7;
    model.setRows(next);
    EXPECT_EQ(model.at(1).hidden, 7);
    EXPECT_EQ(mirror.changes, 0);
}

TEST(RowListModel, NamesItsRolesAndCounts) {
    Model model;
    const auto names = model.roleNames();
    EXPECT_EQ(names.value(model.roleOf("itemId")), "itemId");
    EXPECT_EQ(names.value(model.roleOf("loud")), "loud");
    EXPECT_EQ(model.roleOf("nope"), -1);
    int counted = 0;
    QObject::connect(&model, &RowListModelBase::countChanged, [&] { ++counted; });
    model.setRows(items("a b"));
    model.setRows(items("a=A b"));
    model.setRows(items("b a"));
    EXPECT_EQ(counted, 1);
    model.setRows({});
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(model.property("count").toInt(), 0);
}

TEST(RowListModel, AReshuffleTooBigToReplayIsOneReset) {
    std::vector<Item> old;
    for (int i = 0; i < 3000; ++i) old.push_back({QString::number(i), QStringLiteral("t")});
    auto next = old;
    std::reverse(next.begin(), next.end());
    EXPECT_EQ(replay(old, next), (Applied{0, 0, 0, 0, 0, 1}));
    // One insert into a long list still goes as an insert.
    next = old;
    next.insert(next.begin() + 1500, {QStringLiteral("new"), QStringLiteral("t")});
    EXPECT_EQ(replay(old, next), (Applied{0, 1, 0, 0, 0, 0}));
}

namespace {
inline const StateProvider<std::vector<Item>> itemsProvider{"itemsProvider", [](Ref&) { return items("a b"); }};
inline const Provider<std::vector<Item>> shownProvider{"shownProvider", [](Ref& ref) {
                                                           auto rows = ref.watch(itemsProvider);
                                                           std::reverse(rows.begin(), rows.end());
                                                           return rows;
                                                       }};
inline const FutureProvider<std::vector<Item>> loadedProvider{
    "loadedProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::vector<Item>> {
        auto rows = ref->watch(itemsProvider);
        auto later = tarvo::sleepFor(0);
        co_await later;
        co_return rows;
    }};
} // namespace

TEST(RowListModel, FollowsACellAfterEachBurstOfChanges) {
    Container container;
    Model model;
    followCell(model, container, shownProvider);
    EXPECT_EQ(keysOf(model.rows()), "b a");

    Mirror mirror(model);
    container.set(itemsProvider, items("a b c"));
    container.set(itemsProvider, items("a b c d"));
    EXPECT_EQ(keysOf(model.rows()), "b a"); // not yet: the update comes on the next turn
    QCoreApplication::processEvents();
    EXPECT_EQ(keysOf(model.rows()), "d c b a");
    EXPECT_EQ(mirror.inserts, 1);
    EXPECT_EQ(mirror.rows(), model.rows());
}

TEST(RowListModel, FollowsTheDataOfAnAsynchronousCell) {
    Container container;
    Model model;
    followCell(model, container, loadedProvider);
    EXPECT_TRUE(model.rows().empty()); // loading, nothing yet
    ASSERT_TRUE(waitUntil([&] { return keysOf(model.rows()) == "a b"; }));
    // While it reloads the previous rows stay.
    container.set(itemsProvider, items("c"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(container.read(loadedProvider).isLoading());
    EXPECT_EQ(keysOf(model.rows()), "a b");
    ASSERT_TRUE(waitUntil([&] { return keysOf(model.rows()) == "c"; }));
}
