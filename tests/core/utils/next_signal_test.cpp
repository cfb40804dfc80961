#include "core/utils/NextSignal.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using tarvo::nextSignal;
using tarvo::test::waitUntil;

// A sender that signals twice in one turn wakes the waiter once, with the first emission's
// arguments, and the second emission (queued before the first was heard) reaches nobody once the
// waiting frame is gone; a sender that goes away, or a limit that passes on the clock first,
// gives nothing.
TEST(NextSignal, WakesOnceWithTheFirstEmissionAndNothingAfterItsFrameWent) {
    tarvo::test::ScopedFakeClock clock;
    enum class End { TwoEmissions, SenderGone, LimitPassed };
    struct Case {
        End end;
        std::optional<QString> expected;
    };
    for (const Case& k : {Case{End::TwoEmissions, u"first"_s}, Case{End::SenderGone, std::nullopt},
                          Case{End::LimitPassed, std::nullopt}}) {
        SCOPED_TRACE(int(k.end));
        auto sender = std::make_unique<QObject>();
        std::optional<std::optional<QString>> heard;
        int resumes = 0;
        {
            const auto listen = [&]() -> QCoro::Task<> {
                auto next = nextSignal(sender.get(), &QObject::objectNameChanged, 500);
                const auto got = co_await next;
                heard = got ? std::optional(std::get<0>(*got)) : std::nullopt;
                ++resumes;
            };
            auto listening = listen();
            clock->advance(499);
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(heard.has_value());
            switch (k.end) {
            case End::TwoEmissions:
                sender->setObjectName(u"first"_s);
                sender->setObjectName(u"second"_s);
                break;
            case End::SenderGone: sender.reset(); break;
            case End::LimitPassed: clock->advance(1); break;
            }
            ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
            EXPECT_EQ(*heard, k.expected);
        }
        // The frame has ended; what the sender says now, or the limit passing, reaches nobody.
        if (sender) sender->setObjectName(u"third"_s);
        clock->advance(1000);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(resumes, 1);
    }
}
