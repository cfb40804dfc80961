// The orbit propagator against an independent implementation: Debian's python3-sgp4 propagates
// the same 20 element sets (low orbits, 12-hour and synchronous resonances, highly eccentric and
// near-equatorial ones) over a day, and every position must agree within a kilometre. The
// reference runs at test time; without the module the case skips and says why.
#include "data/orbit/Sgp4.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cmath>

using namespace tarvo::orbit;

namespace {

// From the verification set that comes with the published model (a mix of every regime).
const char* const kSgp4Tles[][2] = {
    {"1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
     "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667"},
    {"1 04632U 70093B   04031.91070959 -.00000084  00000-0  10000-3 0  9955",
     "2 04632  11.4628 273.1101 1450506 207.6000 143.9350  1.20231981 44145"},
    {"1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985",
     "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774"},
    {"1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
     "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"},
    {"1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814",
     "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380"},
    {"1 14128U 83058A   06176.02844893 -.00000158  00000-0  10000-3 0  9627",
     "2 14128  11.4384  35.2134 0011562  26.4582 333.5652  0.98870114 46093"},
    {"1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486",
     "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616"},
    {"1 20413U 83020D   05363.79166667  .00000000  00000-0  00000+0 0  7041",
     "2 20413  12.3514 187.4253 7864447 196.3027 356.5478  0.24690082  7978"},
    {"1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
     "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880"},
    {"1 22674U 93035D   06176.55909107  .00002121  00000-0  29868-3 0  6569",
     "2 22674  63.5035 354.4452 7541712 253.3264  18.7754  1.96679808 93877"},
    {"1 23177U 94040C   06175.45752052  .00000386  00000-0  76590-3 0    95",
     "2 23177   7.0496 179.8238 7258491 296.0482   8.3061  2.25906668 97438"},
    {"1 23599U 95029B   06171.76535463  .00085586  12891-6  12956-2 0  2905",
     "2 23599   6.9327   0.2849 5782022 274.4436  25.2425  4.47796565123555"},
    {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
     "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"},
    {"1 25954U 99060A   04039.68057285 -.00000108  00000-0  00000-0 0  6847",
     "2 25954   0.0004 243.8136 0001765  15.5294  22.7134  1.00271289 15615"},
    {"1 26900U 01039A   06106.74503247  .00000045  00000-0  10000-3 0  8290",
     "2 26900   0.0164 266.5378 0003319  86.1794 182.2590  1.00273847 16981"},
    {"1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
     "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"},
    {"1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459",
     "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443"},
    {"1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
     "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891"},
    {"1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101",
     "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061"},
    {"1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    87",
     "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  1058"},
};

// Reads TLE pairs from standard input; prints "index minutes x y z" for every 10 minutes of a day.
const char* const kReferenceScript = R"PY(
import sys
try:
    from sgp4.api import Satrec
except ImportError:
    print("NO_SGP4")
    sys.exit(3)
lines = sys.stdin.read().splitlines()
for i in range(0, len(lines) - 1, 2):
    sat = Satrec.twoline2rv(lines[i], lines[i + 1])
    for m in range(0, 1441, 10):
        e, r, v = sat.sgp4_tsince(float(m))
        if e == 0:
            print(i // 2, m, "%.6f %.6f %.6f" % r)
)PY";

// One line of the reference output: the index of the element set in kSgp4Tles, the minutes since
// that set's epoch, and the position in kilometres.
struct Sgp4Reference {
    int sat{0};
    double minutes{0};
    Vec3 r;
};

} // namespace

TEST(Sgp4, AgreesWithTheReferenceImplementationForTwentySatellitesOverADay) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) GTEST_SKIP() << "no /usr/bin/python3: the reference (python3-sgp4) cannot run";
    QProcess process;
    // The script travels as an argument, which leaves standard input free for the element sets.
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(kReferenceScript)});
    ASSERT_TRUE(process.waitForStarted(30'000));
    QByteArray input;
    // Two lines are written for each satellite in table order, and the script halves its line
    // index to get back the index into the table.
    for (const auto& tle : kSgp4Tles) input += QByteArray(tle[0]) + '\n' + QByteArray(tle[1]) + '\n';
    process.write(input);
    // The script reads its input to the end before doing anything, so without closing the channel
    // it would wait until the time limit below.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120'000));
    const QByteArray out = process.readAllStandardOutput();
    // Both the exit code and the printed word must match, so that some other failure with code 3
    // is reported as an error and not passed over as a skip.
    if (process.exitCode() == 3 && out.startsWith("NO_SGP4"))
        GTEST_SKIP() << "python3-sgp4 is not installed (scripts/setup installs it): no reference to compare with";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    std::vector<Sgp4Reference> reference;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The output ends in a newline, so splitting leaves an empty last entry, which this drops.
        // It would drop a damaged line too, but the count check that follows would then fail:
        // minutes 0 to 1440 in steps of 10 are 145 lines for each satellite, 2900 for all twenty.
        // The script leaves out a time its model reports an error for, and that shows in the count
        // as well.
        if (f.size() != 5) continue;
        reference.push_back({f[0].toInt(), f[1].toDouble(), {f[2].toDouble(), f[3].toDouble(), f[4].toDouble()}});
    }
    // Every satellite propagates for the whole day in the reference.
    ASSERT_EQ(reference.size(), std::size(kSgp4Tles) * 145u);

    std::vector<Sgp4> models;
    for (const auto& tle : kSgp4Tles) {
        const auto elements = ElementSet::parse(QString::fromLatin1(tle[0]), QString::fromLatin1(tle[1]));
        ASSERT_TRUE(elements.has_value()) << tle[0];
        // Models are added in table order, since the reference lines pick them by the same index.
        models.emplace_back(*elements);
        ASSERT_TRUE(models.back().valid()) << tle[0];
    }
    double worst = 0;
    for (const Sgp4Reference& ref : reference) {
        // Time is given in minutes from the element set's own epoch, as in the script, so no
        // calendar conversion can blur the comparison.
        const auto r = models[size_t(ref.sat)].positionAt(ref.minutes);
        ASSERT_TRUE(r.has_value()) << kSgp4Tles[ref.sat][0] << " at " << ref.minutes << " min";
        // The error is the straight-line distance between the two positions, not a difference per
        // axis.
        const double error = std::sqrt(std::pow(r->x - ref.r.x, 2) + std::pow(r->y - ref.r.y, 2) +
                                       std::pow(r->z - ref.r.z, 2));
        worst = std::max(worst, error);
        // This check does not stop the test, so a single bad position still leaves the others
        // compared and the worst one printed.
        EXPECT_LT(error, 1.0) << kSgp4Tles[ref.sat][0] << " at " << ref.minutes << " min";
    }
    // Printed on success too, so that a slow drift toward the one-kilometre limit can be seen
    // before it fails.
    std::printf("worst position difference over the day: %.6f km\n", worst);
}

TEST(Sgp4, ReadsOnlyWellFormedLines) {
    const QString l1 = QString::fromLatin1(kSgp4Tles[2][0]);
    const QString l2 = QString::fromLatin1(kSgp4Tles[2][1]);
    // The untouched pair must be accepted first; otherwise the refusals below would prove nothing.
    EXPECT_TRUE(ElementSet::parse(l1, l2).has_value());
    // Lines swapped, a line cut short, a number that does not read, two different objects.
    EXPECT_FALSE(ElementSet::parse(l2, l1).has_value());
    EXPECT_FALSE(ElementSet::parse(l1.left(60), l2).has_value());
    QString garbled = l2;
    // The new text has the same 11 characters as the mean motion field it replaces, so the line
    // keeps its length and its other columns stay in place.
    garbled.replace(52, 11, QStringLiteral("15.5x387291"));
    EXPECT_FALSE(ElementSet::parse(l1, garbled).has_value());
    QString otherObject = l2;
    // Only the second line gets the new object number, so each line still has the usual layout but
    // the two no longer belong together.
    otherObject.replace(2, 5, QStringLiteral("06252"));
    EXPECT_FALSE(ElementSet::parse(l1, otherObject).has_value());
}

TEST(Sgp4, SubPointOfALowOrbitLiesOnTheMapAtItsHeight) {
    const auto elements = ElementSet::parse(QString::fromLatin1(kSgp4Tles[15][0]),
                                            QString::fromLatin1(kSgp4Tles[15][1]));
    ASSERT_TRUE(elements.has_value());
    const Sgp4 model(*elements);
    // A sun-synchronous orbit about 820 km up: over a day it reaches both polar regions.
    double minLat = 90, maxLat = -90;
    // 2440587.5 is the Julian date of the start of 1970 in UTC, and a day has 86400000
    // milliseconds, so this turns the epoch into the Unix time that subPointAt is given.
    const double epochMs = (elements->epochJd - 2440587.5) * 86'400'000.0;
    // At about 14.35 turns a day one orbit takes some 100 minutes, so a step of 2 minutes moves
    // the satellite roughly 7 degrees along its path, fine enough not to jump over the stretch
    // nearest a pole.
    for (int m = 0; m < 1440; m += 2) {
        const auto p = model.subPointAt(qint64(epochMs) + qint64(m) * 60'000);
        ASSERT_TRUE(p.has_value());
        EXPECT_GE(p->longitude, -180.0);
        EXPECT_LE(p->longitude, 180.0);
        EXPECT_GT(p->heightKm, 760.0);
        EXPECT_LT(p->heightKm, 880.0);
        // The two limits start at the opposite ends of the range, so the first point replaces
        // both.
        minLat = std::min(minLat, p->latitude);
        maxLat = std::max(maxLat, p->latitude);
    }
    // An inclination of 98.43 degrees lets the ground track reach about 180 - 98.43 = 81.57
    // degrees north and south, so 80 is within reach with little to spare. Using a different
    // element set here would mean new latitude and height limits.
    EXPECT_GT(maxLat, 80.0);
    EXPECT_LT(minLat, -80.0);
}
