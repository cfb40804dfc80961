// The keep-awake lock is a child process held while anything records: one child however often
// it is asked for, gone once it is given back. A stand-in program takes systemd-inhibit's place,
// so the test asks the system for nothing.

#include "features/recordings/pc/PcKeepAwake.h"

#include "support/Async.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo::recordings;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(PcKeepAwake, TheLockIsOneChildWhileOnAndNoneOnceOff) {
    QTemporaryDir dir;
    const QString program = dir.filePath(u"inhibit"_s);
    const QString started = dir.filePath(u"started"_s);
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Counts its starts, then lives until it is ended, as the real lock does.
        script.write(("#!/bin/sh\necho x >> '" + started.toStdString() + "'\nexec sleep 600\n").c_str());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto lines = [&] {
        QFile f(started);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };

    PcInhibitKeepAwake lock(program);
    EXPECT_FALSE(lock.holding());
    lock.setKeepAwake(false); // nothing to give back
    EXPECT_FALSE(lock.holding());
    lock.setKeepAwake(true);
    lock.setKeepAwake(true);
    EXPECT_TRUE(lock.holding());
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return lines() >= 1; }));
    lock.setKeepAwake(false);
    EXPECT_FALSE(lock.holding());
    lock.setKeepAwake(true);
    EXPECT_TRUE(lock.holding());
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return lines() >= 2; }));
    // Two children over two spells: the repeated request started none.
    EXPECT_EQ(lines(), 2);
}

TEST(PcKeepAwake, AProgramThatCannotStartHoldsNothing) {
    PcInhibitKeepAwake lock(u"/nonexistent/inhibit"_s);
    lock.setKeepAwake(true);
    EXPECT_FALSE(lock.holding());
}

} // namespace
