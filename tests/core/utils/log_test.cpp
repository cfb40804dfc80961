/*
 * Checks the one line that log::caught writes for an exception in flight: where it was caught,
 * what it said, and no login in the text. Each case throws a different thing and compares the
 * whole line.
 */
#include "core/utils/Log.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

struct CaughtCase {
    const char* name;
    std::function<void()> fail;
    const char* expected;
};

void PrintTo(const CaughtCase& c, std::ostream* os) { *os << c.name; }

class Caught : public ::testing::TestWithParam<CaughtCase> {
protected:
    void SetUp() override {
        // The filter and the sink are process-wide, so the filter is cleared here to make sure
        // that none left by another test does the work.
        tarvo::log::setFilter(nullptr); // no scrubber installed: the line must scrub itself
        tarvo::log::setSink([this](const QString& l) { lines << l; });
    }
    void TearDown() override { tarvo::log::setSink(nullptr); }
    QStringList lines;
};

TEST_P(Caught, WritesOneScrubbedLineNamingWhereAndWhat) {
    const auto& c = GetParam();
    try {
        c.fail();
        // FAIL returns from the test, so a case that throws nothing does not go on to the line
        // check.
        FAIL() << "nothing thrown";
    } catch (...) {
        // The call passes only the place, so it has to stay inside the handler, where the current
        // exception can still be found.
        tarvo::log::caught(u"Probe.run");
    }
    EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.expected)});
}

// In the login case the scheme, host and port stay while the path with user and password becomes
// [redacted-path]. The thrown 42 carries no text, so its error is the bare word unknown, without
// quotes.
INSTANTIATE_TEST_SUITE_P(
    Errors, Caught,
    ::testing::Values(CaughtCase{"StandardError", [] { throw std::runtime_error("disk full"); },
                                 R"(CAUGHT where=Probe.run error="disk full")"},
                      CaughtCase{"LoginInTheText",
                                 [] { throw std::runtime_error("GET http://line.tv:80/live/bob/s3cr3t/1.ts refused"); },
                                 R"(CAUGHT where=Probe.run error="GET http://line.tv:80/[redacted-path] refused")"},
                      CaughtCase{"NotAStandardError", [] { throw 42; }, "CAUGHT where=Probe.run error=unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
