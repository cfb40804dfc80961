#include "core/utils/QueuedOnce.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

struct Owner : QObject {
    explicit Owner(int* runs) : runs(runs) {}
    int* runs;
    tarvo::QueuedOnce later{this, [this] { ++*runs; }};
};

} // namespace

// Asked for three times in one turn it runs once, after the turn; asked again after that run it
// runs again; an owner that goes with a call queued takes the call with it.
TEST(QueuedOnce, RunsOncePerTurnAndNeverAfterItsOwnerWent) {
    int runs = 0;
    Owner owner(&runs);
    owner.later.request();
    owner.later.request();
    owner.later.request();
    EXPECT_EQ(runs, 0) << "nothing runs inside the turn that asked";
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    owner.later.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);

    int runsOfGone = 0;
    auto gone = std::make_unique<Owner>(&runsOfGone);
    gone->later.request();
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runsOfGone, 0);
}
