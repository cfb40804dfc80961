/*
 * Checks how an account's expiry time becomes a label, a count of days left and an expired flag.
 * The clock is pinned first, because the result depends on the distance between now and the
 * expiry. Expected dates are built by dateOf in the machine's local time zone.
 */
#include "data/domain/PlaylistExpiry.h"

#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

struct FakeAccount {
    std::optional<qint64> exp;
    [[nodiscard]] std::optional<qint64> expiryEpoch() const { return exp; }
};

QString dateOf(qint64 epochSecs) {
    const QDate d = QDateTime::fromSecsSinceEpoch(epochSecs).toLocalTime().date();
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(d.day()) + u' ' + QString::fromLatin1(months[d.month() - 1]) + u' ' +
           QString::number(d.year());
}

TEST(PlaylistExpiry, PastFutureAndMissing) {
    const qint64 now = 1'760'000'000; // seconds
    test::ScopedFakeClock clock(now * 1000);
    const auto lang = QStringView(u"en");

    // The cast gives the null pointer an account type. No account means no result, unlike an
    // account without an expiry.
    EXPECT_EQ(playlistExpiry(lang, static_cast<const FakeAccount*>(nullptr)), std::nullopt);

    // Ninety minutes past the end the count is 0, not negative.
    const FakeAccount past{now - 90 * 60};
    const auto p = playlistExpiry(lang, &past);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->label, QStringLiteral("Expires ") + dateOf(now - 90 * 60));
    EXPECT_EQ(p->daysLeft, 0);
    EXPECT_TRUE(p->expired);

    // A part of a day counts as a whole one: 30 minutes give 1, and ten days and a minute give 11.
    const FakeAccount soon{now + 30 * 60};
    const auto s = playlistExpiry(lang, &soon);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->daysLeft, 1);
    EXPECT_FALSE(s->expired);
    EXPECT_EQ(s->label, QStringLiteral("Expires ") + dateOf(now + 30 * 60) + QStringLiteral(" · 1 days left"));

    const FakeAccount later{now + 10 * 86'400 + 60};
    EXPECT_EQ(playlistExpiry(lang, &later)->daysLeft, 11);

    // Zero and negative epochs are treated like a missing one.
    for (const FakeAccount& none : {FakeAccount{std::nullopt}, FakeAccount{0}, FakeAccount{-5}}) {
        const auto n = playlistExpiry(lang, &none);
        ASSERT_TRUE(n.has_value());
        EXPECT_EQ(n->label, u"No expiry");
        EXPECT_EQ(n->daysLeft, std::nullopt);
        EXPECT_FALSE(n->expired);
    }
}

} // namespace
