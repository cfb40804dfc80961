// PIN hashes: the stored form, verification of well-formed and malformed hashes, the older form,
// and checks off the main thread.
#include "data/database/PinHash.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>

using tarvo::PinHash;
using namespace Qt::Literals::StringLiterals;

namespace {
// Reference values from an independent PBKDF2-HMAC-SHA-256 implementation (Python's hashlib).
const QString kSalt = u"0123456789abcdef"_s;
// Sixty-four hex digits are one 32-byte block. This constant and kSalt stand above kGood because
// namespace-scope constants of one file are initialised from top to bottom, and kGood is joined
// from both.
const QString kKey1234 = u"4a06671710fe9c6ad6deb513298887efca45a6c9619dc820488952e76a1b436c"_s;
// The stored form has four parts split by "$": the scheme, the round count, the salt and the key.
const QString kGood = u"pbkdf2$50000$"_s + kSalt + u"$"_s + kKey1234;
} // namespace

TEST(PinHash, DerivesTheStandardPbkdf2Block) {
    // RFC 7914 section 11: PBKDF2-HMAC-SHA-256 ("passwd", "salt", 1), first 32 bytes.
    EXPECT_EQ(PinHash::pbkdf2Hex(u"passwd"_s, u"salt"_s, 1),
              u"55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"_s);
    // The salt goes in as its sixteen characters, not as eight decoded bytes, just as "salt" does
    // in the check above.
    EXPECT_EQ(PinHash::pbkdf2Hex(u"1234"_s, kSalt, 50000), kKey1234);
}

TEST(PinHash, HashIsSaltedAndVerifiesWithSurroundingBlanks) {
    const QString a = PinHash::hash(u"1234"_s);
    const QString b = PinHash::hash(u" 1234 "_s);
    // "$" is an anchor in a regular expression, so the separators are escaped and only the last
    // one marks the end.
    const QRegularExpression form(u"^pbkdf2\\$50000\\$[0-9a-f]{16}\\$[0-9a-f]{64}$"_s);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    // Part 2, counted from 0, is the salt. Both hashes are of the same trimmed PIN, so a fresh
    // salt is what sets them apart.
    EXPECT_NE(a.section(u'$', 2, 2), b.section(u'$', 2, 2));
    // One hash was made from the bare PIN and one from the padded PIN; each must accept both
    // spellings, so blanks are cut when hashing and when verifying.
    for (const QString& stored : {a, b}) {
        EXPECT_TRUE(PinHash::verify(stored, u"1234"_s));
        EXPECT_TRUE(PinHash::verify(stored, u" 1234 "_s));
        EXPECT_TRUE(PinHash::verify(stored, u"\t1234\n"_s));
        EXPECT_FALSE(PinHash::verify(stored, u"1235"_s));
        // Blanks are cut at the ends only: one inside the PIN makes it another PIN.
        EXPECT_FALSE(PinHash::verify(stored, u"12 34"_s));
    }
}

TEST(PinHash, MalformedOrAlteredHashesNeverVerify) {
    struct Case {
        const char* what;
        QString stored;
        bool expected;
    };
    // Only the key part is put in capitals; count and salt stay good, so a rejection can come only
    // from the letter case of the key.
    QString upper = kGood;
    upper.replace(kKey1234, kKey1234.toUpper());
    // Each row is checked against "1234". The row with count 1 passes because the rounds are read
    // from the stored text, not taken from a constant.
    const std::vector<Case> cases{
        {"well formed", kGood, true},
        {"other iteration count still verifies", u"pbkdf2$1$salt$"_s + PinHash::pbkdf2Hex(u"1234"_s, u"salt"_s, 1),
         true},
        {"three parts", u"pbkdf2$50000$"_s + kKey1234, false},
        {"five parts", kGood + u"$00"_s, false},
        {"count 0", u"pbkdf2$0$"_s + kSalt + u"$"_s + kKey1234, false},
        {"count x", u"pbkdf2$x$"_s + kSalt + u"$"_s + kKey1234, false},
        {"count -1", u"pbkdf2$-1$"_s + kSalt + u"$"_s + kKey1234, false},
        {"key one digit short", kGood.chopped(1), false},
        {"key one digit long", kGood + u"0"_s, false},
        {"upper-case hex", upper, false},
        {"last digit changed", kGood.chopped(1) + u"d"_s, false},
        {"empty", QString(), false},
        {"older form", u"s4lt:00b35daa10478eb5"_s, true},
        {"older form, wrong digest", u"s4lt:00b35daa10478eb6"_s, false},
        {"older form, short digest", u"s4lt:0b35daa10478eb5"_s, false},
        {"older form without salt", u":00b35daa10478eb5"_s, false},
        {"no colon at all", u"00b35daa10478eb5"_s, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_EQ(PinHash::verify(tc.stored, u"1234"_s), tc.expected);
    }
    EXPECT_FALSE(PinHash::verify(std::nullopt, u"1234"_s));
}

TEST(PinHash, LegacyDigestPadsToSixteenDigits) {
    // The digest is taken over salt, "|" and PIN, while the stored older form joins salt and
    // digest with ":". This one starts with two zeros, which an unpadded number would lose.
    EXPECT_EQ(PinHash::legacyFnv1a(u"s4lt|1234"_s), u"00b35daa10478eb5"_s);
    EXPECT_EQ(PinHash::legacyFnv1a(u"abc|1234"_s), u"a3403f48f53f1e95"_s);
    EXPECT_EQ(PinHash::legacyFnv1a(QString()), u"cbf29ce484222325"_s); // the eight pass numbers cancel out
    for (int i = 0; i < 20; ++i) {
        const QString salt = PinHash::generateSalt();
        EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(salt).hasMatch()) << salt.toStdString();
    }
    // The length 3 has to be given: the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(PinHash::toHex(QByteArray("\x00\xff\x10", 3)), u"00ff10"_s);
}

TEST(PinHash, ChecksRunOffTheMainThread) {
    const QString stored = tarvo::test::await(PinHash::hashAsync(u"0000"_s));
    EXPECT_TRUE(PinHash::verify(stored, u"0000"_s));
    EXPECT_TRUE(tarvo::test::await(PinHash::verifyAsync(stored, u" 0000"_s)));
    EXPECT_FALSE(tarvo::test::await(PinHash::verifyAsync(stored, u"0001"_s)));
    EXPECT_FALSE(tarvo::test::await(PinHash::verifyAsync(std::nullopt, u"0000"_s)));

    // The worker entry: a missing "pin" checks the empty text.
    const QString emptyPin = PinHash::hash(QString());
    EXPECT_TRUE(tarvo::verifyPinIsolate({{u"stored"_s, emptyPin}}));
    // The stored hash is of "0000", so the empty text that stands in for the missing "pin" does
    // not match it.
    EXPECT_FALSE(tarvo::verifyPinIsolate({{u"stored"_s, stored}}));
    EXPECT_TRUE(tarvo::verifyPinIsolate({{u"stored"_s, stored}, {u"pin"_s, u"0000"_s}}));

    // Had the 50,000 rounds run on this thread, the task would be finished when the call returns.
    auto pending = PinHash::verifyAsync(stored, u"0000"_s);
    // This must be asked straight after the call, before anything waits for the task.
    EXPECT_FALSE(pending.isReady());
    int spins = 0;
    ASSERT_TRUE(tarvo::test::waitUntil([&] {
        ++spins;
        return pending.isReady();
    }));
    // The first poll counts as 1, so a higher count shows that the task was still running when the
    // waiting began.
    EXPECT_GT(spins, 1);
    EXPECT_TRUE(tarvo::test::await(std::move(pending)));
}
