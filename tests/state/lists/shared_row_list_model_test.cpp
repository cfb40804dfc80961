#include "state/lists/SharedRowListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tarvo::state;

namespace {

struct Entry {
    QString id;
    QString title;
};

// "a b=B c": ids a, b, c; b's title is "B", the others' titles are their ids.
QList<Entry> entries(const QString& spec) {
    QList<Entry> out;
    for (const auto& token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto parts = token.split(QLatin1Char('='));
        out.append({parts[0], parts.value(1, parts[0])});
    }
    return out;
}

class SharedModelFixture {
public:
    SharedModelFixture()
        : model({{"entryId", [](const Entry& e) { return QVariant(e.id); }},
                 {"title", [](const Entry& e) { return QVariant(e.title); }},
                 {"marked", [this](const Entry& e) { return QVariant(e.id == marked); }}},
                [](const Entry& e) { return e.id; }),
          tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal) {}

    // "id:title" of each row as the model reads it now.
    QString shown() const {
        QStringList rows;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex at = model.index(i);
            rows << at.data(model.roleOf("entryId")).toString() + u':' + at.data(model.roleOf("title")).toString();
        }
        return rows.join(QLatin1Char(' '));
    }

    QString marked;
    SharedRowListModel<Entry> model;
    QAbstractItemModelTester tester;
};

TEST(SharedRowListModel, AnUpdateIsSentAsItsOneRunOrMoveAndAnythingElseAsAReset) {
    struct Case {
        const char* name;
        QString from;
        QString to;
        int inserts, removes, moves, resets;
        QString shown;
    };
    const Case cases[] = {
        {"first fill", "", "a b c", 1, 0, 0, 0, "a:a b:b c:c"},
        {"a run inserted in the middle", "a d", "a b c d", 1, 0, 0, 0, "a:a b:b c:c d:d"},
        {"a run removed at the end", "a b c d", "a b", 0, 1, 0, 0, "a:a b:b"},
        {"the first row moved to the end", "a b c d", "b c d a", 0, 0, 1, 0, "b:b c:c d:d a:a"},
        {"the last row moved to the front", "a b c d", "d a b c", 0, 0, 1, 0, "d:d a:a b:b c:c"},
        {"a title changed in place", "a b c", "a b=B c", 0, 0, 0, 0, "a:a b:B c:c"},
        {"a reshuffle", "a b c d", "c a d b", 0, 0, 0, 1, "c:c a:a d:d b:b"},
        {"all gone", "a b", "", 0, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedModelFixture f;
        f.model.setItems(entries(c.from));
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
        QSignalSpy counted(&f.model, &RowListModelBase::countChanged);
        f.model.setItems(entries(c.to));
        EXPECT_EQ(inserted.count(), c.inserts);
        EXPECT_EQ(removed.count(), c.removes);
        EXPECT_EQ(moved.count(), c.moves);
        EXPECT_EQ(reset.count(), c.resets);
        EXPECT_EQ(counted.count(), entries(c.from).size() == entries(c.to).size() ? 0 : 1);
        EXPECT_EQ(f.shown(), c.shown);
    }
}

TEST(SharedRowListModel, TheSameListSendsNothingAndARefreshRereadsOnlyItsRolesOfEveryRow) {
    SharedModelFixture f;
    const QList<Entry> list = entries("a b c");
    f.model.setItems(list);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    f.model.setItems(list);
    EXPECT_EQ(changed.count(), 0) << "the same shared list";
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(f.model.items().constData(), list.constData()) << "the list is kept, not copied";

    f.marked = QStringLiteral("b");
    f.model.refresh({"marked"});
    ASSERT_EQ(changed.count(), 1);
    const auto args = changed.takeFirst();
    EXPECT_EQ(args.at(0).toModelIndex().row(), 0);
    EXPECT_EQ(args.at(1).toModelIndex().row(), 2);
    EXPECT_EQ(args.at(2).value<QList<int>>(), QList<int>{f.model.roleOf("marked")});
    const int marked = f.model.roleOf("marked");
    EXPECT_FALSE(f.model.index(0).data(marked).toBool());
    EXPECT_TRUE(f.model.index(1).data(marked).toBool());

    f.model.setItems({});
    changed.clear();
    f.model.refresh({"marked"});
    EXPECT_EQ(changed.count(), 0) << "no rows, nothing to read again";
}

} // namespace
