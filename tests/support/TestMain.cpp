// The main() of every test executable: a Qt application (offscreen unless a platform is set)
// around GoogleTest, so tests can use the event loop, QNetworkAccessManager and Qt Quick.
#include <gtest/gtest.h>

#include "core/utils/ThreadOwners.h"
#include "support/TestHome.h"
#ifndef TARVO_TEST_MAIN_BARE
#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Loopback.h"
#include "support/ProcessStore.h"
#endif

#include <QGuiApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Every case gets a home of its own, as if it ran in a process of its own: cases run one after
// another in one process (and processes side by side) must not share the preferences (the
// language among them), caches and databases of one profile on disk. A finished case's home is
// kept until the process ends, since work it started may still be closing files in it.
class HomePerCase final : public ::testing::EmptyTestEventListener {
public:
    // GoogleTest has chosen this process's share of the cases by now. A case that starts this
    // program again (a child with a filter of its own) must not have its child pick a share too.
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        m_homes.push_back(std::make_unique<QTemporaryDir>());
        if (!tarvo::test::pointHomeInto(*m_homes.back())) ADD_FAILURE() << "no temporary home for this case";
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The process's own home, for what runs before the first case (suite set-ups).
    const QTemporaryDir home;
    if (!tarvo::test::pointHomeInto(home)) return 1;
    ::testing::UnitTest::GetInstance()->listeners().Append(new HomePerCase);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The public radio directory and podcast search are never asked from a test: a case that does
    // not point them at its own fake finds a closed loopback port.
    for (const char* variable : {"TARVO_RADIO_URL", "TARVO_PODCASTS_URL"})
        if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
#ifndef TARVO_TEST_MAIN_BARE
    // No case reaches past this machine: an address a test forgot to point at its fake is refused
    // at once and named in the log instead of going out to the Internet. (The bare programs, the
    // cells and the sampler, open no connection.)
    const tarvo::LoopbackOnly loopbackOnly;
    tarvo::Preferences::setInstance(&tarvo::test::processStore());
    (void)tarvo::i18n::LocaleController::instance();
    tarvo::Preferences::setInstance(nullptr);
#endif
    const int result = RUN_ALL_TESTS();
    // A database a case left closing closes here: its worker would otherwise still run while
    // the process's statics go, and read them.
    if (!tarvo::drainThreadOwners(10'000)) std::fprintf(stderr, "TestMain: a database was still open at exit\n");
    return result;
}
