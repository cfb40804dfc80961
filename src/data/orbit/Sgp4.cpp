#include "data/orbit/Sgp4.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Written from the published model: the variable names are those of the report and of its 2006
// revision, so the code can be read side by side with the equations. Every step is the same as
// there; only the layout (one state object, constant propagation) is ours.

namespace tarvo::orbit {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDeg2Rad = kPi / 180.0;
constexpr double kX2o3 = 2.0 / 3.0;
constexpr double kTemp4 = 1.5e-12;
constexpr double kXpdotp = 1440.0 / (2.0 * kPi); // revolutions per day to radians per minute

// WGS-72, the constants the element sets are fitted with.
constexpr double kMu = 398600.8;
constexpr double kEarthRadiusKm = 6378.135;
const double kXke = 60.0 / std::sqrt(kEarthRadiusKm * kEarthRadiusKm * kEarthRadiusKm / kMu);
const double kTumin = 1.0 / kXke;
constexpr double kJ2 = 0.001082616;
constexpr double kJ3 = -0.00000253881;
constexpr double kJ4 = -0.00000165597;
constexpr double kJ3oj2 = kJ3 / kJ2;

// The small helpers of the propagation road (this one, sinCosOf, arcTangent2, turnedBy) are forced inline: built
// in a unity batch with other files, the compiler's growth limits for the whole batch otherwise leave
// them as calls in the hot road (measured: the tick about an eighth slower).
//
// fmod(x, kTwoPi), bit for bit, without libm's long division (which costs as much as a sincos call
// and ran six times a propagation). 2π is split into a high part with 21 zero bits at the end and
// the rest, so that k·high and k·low are exact for the k used here and x - k·high cancels exactly;
// the one rounding left then lands on fmod's own (always representable) result. A k that x / 2π
// rounded onto the wrong side of an integer is corrected.
[[gnu::always_inline]] inline double remainderOfTurn(double x) {
    if (!(std::fabs(x) < 1.0e6)) return std::fmod(x, kTwoPi);
    constexpr double kHigh = 0x1.921fb544p+2; // kTwoPi is 0x1.921fb54442d18p+2
    constexpr double kLow = kTwoPi - kHigh;   // exact: the 21 bits kHigh leaves out
    static_assert(kHigh + kLow == kTwoPi && kLow < 0x1p-31);
    auto less = [&](double k) { return (x - k * kHigh) - k * kLow; };
    // A product rather than a quotient: k only has to be nearly right, the checks below settle it.
    double k = double(std::int64_t(x * (1.0 / kTwoPi)));
    double r = less(k);
    if (x >= 0.0) {
        if (r < 0.0) r = less(k -= 1.0);
        else if (r >= kTwoPi) r = less(k += 1.0);
    } else {
        if (r > 0.0) r = less(k += 1.0);
        else if (r <= -kTwoPi) r = less(k -= 1.0);
    }
    return r;
}

} // namespace

struct Sgp4::State {
    // near Earth
    int isimp{0};
    bool deepSpace{false};
    double aycof{0}, con41{0}, cc1{0}, cc4{0}, cc5{0}, d2{0}, d3{0}, d4{0}, delmo{0}, eta{0}, argpdot{0}, omgcof{0},
        sinmao{0}, t2cof{0}, t3cof{0}, t4cof{0}, t5cof{0}, x1mth2{0}, x7thm1{0}, mdot{0}, nodedot{0}, xlcof{0},
        xmcof{0}, nodecf{0};
    // deep space
    int irez{0};
    double d2201{0}, d2211{0}, d3210{0}, d3222{0}, d4410{0}, d4422{0}, d5220{0}, d5232{0}, d5421{0}, d5433{0}, dedt{0},
        del1{0}, del2{0}, del3{0}, didt{0}, dmdt{0}, dnodt{0}, domdt{0}, e3{0}, ee2{0}, peo{0}, pgho{0}, pho{0},
        pinco{0}, plo{0}, se2{0}, se3{0}, sgh2{0}, sgh3{0}, sgh4{0}, sh2{0}, sh3{0}, si2{0}, si3{0}, sl2{0}, sl3{0},
        sl4{0}, gsto{0}, xfact{0}, xgh2{0}, xgh3{0}, xgh4{0}, xh2{0}, xh3{0}, xi2{0}, xi3{0}, xl2{0}, xl3{0}, xl4{0},
        xlamo{0}, zmol{0}, zmos{0}, xli{0}, xni{0};
    // the elements (the deep-space start may adjust them)
    double bstar{0}, ecco{0}, argpo{0}, inclo{0}, mo{0}, noUnkozai{0}, nodeo{0};
    // Worked out once for the propagation road, which runs thousands of times a second: the
    // inclination's sine and cosine (it only moves in deep space), the mean motion's (ke / n)^(2/3)
    // (n only moves under resonance) and the epoch as Unix milliseconds.
    double sinio{0}, cosio{1}, akFactor{0}, epochUnixMs{0};
    // The resonance integration's state (xli, xni) at whole steps of 720 min from the epoch, ahead
    // and behind ([0] is the epoch): a propagation starts at the last step before its time instead of
    // integrating from the epoch each call. Filled only for resonant orbits.
    struct ResonanceStep {
        double xli{0};
        double xni{0};
    };
    std::vector<ResonanceStep> resonanceAhead, resonanceBehind;
};

namespace {

using State = Sgp4::State;

struct SinCos {
    double s{0};
    double c{1};
};

// One sine-cosine pair, within a unit of the last place (libm's sincos is within half a unit and
// costs about twice as much: it was a third of the whole road). The angle is reduced by the nearest
// multiple of π/2, split in three parts so that the reduction keeps every bit, with its rounding
// carried along; the polynomials on ±π/4 are Cephes' (S. L. Moshier). Angles past a million
// radians, which the model never makes, go to libm.
[[gnu::always_inline]] inline SinCos sinCosOf(double x) {
    if (!(std::fabs(x) < 1.0e6)) return {std::sin(x), std::cos(x)};
    constexpr double kP1 = 0x1.921fb4p+0;                 // π/2 in 23 bits: q·kP1 is exact
    constexpr double kP2 = 0x1.4442dp-24;                 // the next 21 bits: q·kP2 is exact
    constexpr double kP3 = 0x1.8469898cc5170p-48;         // the rest
    constexpr double kRound = 0x1.8p52;                   // adding and taking it off rounds to an integer
    const double q = (x * (2.0 / kPi) + kRound) - kRound; // the quadrant, |x - q·π/2| <= π/4 (or a hair more)
    const double t = x - q * kP1;                         // exact: the two cancel
    const double b = q * kP2;
    const double r1 = t - b;
    const double bv = t - r1; // r1 plus e1 is t - b exactly (Knuth's two-sum)
    const double e1 = (t - (r1 + bv)) + (bv - b);
    const double c = e1 - q * kP3;
    const double r = r1 + c;
    const double rLow = c - (r - r1); // r + rLow is the reduced angle to twice a double's bits
    const double z = r * r;
    const double ps = ((((1.58962301576546568060e-10 * z - 2.50507477628578072866e-8) * z + 2.75573136213857245213e-6) *
                            z -
                        1.98412698295895385996e-4) *
                           z +
                       8.33333333332211858878e-3) *
                          z -
                      1.66666666666666307295e-1;
    const double pc =
        ((((-1.13585365213876817300e-11 * z + 2.08757008419747316778e-9) * z - 2.75573141792967388112e-7) * z +
          2.48015872888517045348e-5) *
             z -
         1.38888888888730564116e-3) *
            z +
        4.16666666666665929218e-2;
    // sin(r + rLow) = sin r + rLow cos r; cos(r + rLow) = cos r - rLow sin r (rLow² is far below a bit).
    const double hz = 0.5 * z, w = 1.0 - hz;
    const double sr = r + (r * z * ps + rLow);
    const double cr = w + ((((1.0 - w) - hz) + z * z * pc) - r * rLow);
    switch (std::int64_t(q) & 3) {
    case 0: return {sr, cr};
    case 1: return {cr, -sr};
    case 2: return {-sr, -cr};
    default: return {-cr, sr};
    }
}

// atan2 within a unit of π's last place at about half libm's cost here: one quotient brings the
// ratio into |w| <= tan(π/8) around 0, π/4 or π/2, where Cephes' rational form (S. L. Moshier) holds;
// zeros, infinities and NaN go to libm.
[[gnu::always_inline]] inline double arcTangent2(double y, double x) {
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (!(ax > 0.0 && ay > 0.0) || !(ax < 1e300 && ay < 1e300)) return std::atan2(y, x);
    constexpr double kT3p8 = 2.41421356237309504880;          // tan(3π/8)
    constexpr double kMoreBits = 6.123233995736765886130e-17; // π/2 less its double
    double base = 0, w = 0, more = 0;
    if (ay > kT3p8 * ax) {
        base = kPi / 2;
        w = -ax / ay;
        more = kMoreBits;
    } else if (ay > 0.66 * ax) {
        base = kPi / 4;
        w = (ay - ax) / (ay + ax);
        more = 0.5 * kMoreBits;
    } else {
        w = ay / ax;
    }
    const double z = w * w;
    const double p = (((-8.750608600031904122785e-1 * z - 1.615753718733365076637e1) * z - 7.500855792314704667340e1) *
                          z -
                      1.228866684490136173410e2) *
                         z -
                     6.485021904942025371773e1;
    const double q =
        ((((z + 2.485846490142306297962e1) * z + 1.650270098316988542046e2) * z + 4.328810604912902668951e2) * z +
         4.853903996359136964868e2) *
            z +
        1.945506571482613964425e2;
    double a = base + ((w * (z * p / q) + more) + w);
    if (x < 0.0) a = (kPi - a) + 2.0 * kMoreBits;
    return y < 0.0 ? -a : a;
}

// The pair of an angle `d` away from the one whose pair is `a`. The road has several angles that
// differ from one already in hand by a small correction (the short-period terms, Newton's steps in
// Kepler's equation); for those a Taylor series of d is exact to the last bit of a double and far
// cheaper than another sincos call. The series is cut where the first term left out falls below a
// quarter of the result's last bit, so the last Newton steps (d of 1e-7 and less) cost a couple of
// products; the long form is summed in two halves at once, since Kepler's steps wait on it.
[[gnu::always_inline]] inline SinCos turnedBy(const SinCos& a, double d) {
    const double ad = std::fabs(d);
    const double d2 = d * d;
    double sd = 0, cd = 1;
    if (ad <= 1.0e-8) {
        sd = d;
        cd = 1.0 - 0.5 * d2;
    } else if (ad <= 1.0e-4) {
        sd = d - d * d2 * (1.0 / 6.0);
        cd = 1.0 - 0.5 * d2 + d2 * d2 * (1.0 / 24.0);
    } else if (ad <= 0.125) {
        const double d4 = d2 * d2;
        sd = d * ((1.0 - d2 * (1.0 / 6.0)) + d4 * ((1.0 / 120.0 - d2 * (1.0 / 5040.0)) + d4 * (1.0 / 362880.0)));
        cd = (1.0 - 0.5 * d2) +
             d4 * ((1.0 / 24.0 - d2 * (1.0 / 720.0)) + d4 * (1.0 / 40320.0 - d2 * (1.0 / 3628800.0)));
    } else {
        const SinCos dSc = sinCosOf(d);
        sd = dSc.s;
        cd = dSc.c;
    }
    return {a.s * cd + a.c * sd, a.c * cd - a.s * sd};
}

// Lunar and solar periodics.
void dpper(const State& s, double t, bool init, double& ep, double& inclp, double& nodep, double& argpp, double& mp) {
    constexpr double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;
    double zm = init ? s.zmos : s.zmos + zns * t;
    double zf = zm + 2.0 * zes * sinCosOf(zm).s;
    SinCos zfSc = sinCosOf(zf);
    double sinzf = zfSc.s;
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * zfSc.c;
    const double ses = s.se2 * f2 + s.se3 * f3;
    const double sis = s.si2 * f2 + s.si3 * f3;
    const double sls = s.sl2 * f2 + s.sl3 * f3 + s.sl4 * sinzf;
    const double sghs = s.sgh2 * f2 + s.sgh3 * f3 + s.sgh4 * sinzf;
    const double shs = s.sh2 * f2 + s.sh3 * f3;
    zm = init ? s.zmol : s.zmol + znl * t;
    zf = zm + 2.0 * zel * sinCosOf(zm).s;
    zfSc = sinCosOf(zf);
    sinzf = zfSc.s;
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * zfSc.c;
    const double sel = s.ee2 * f2 + s.e3 * f3;
    const double sil = s.xi2 * f2 + s.xi3 * f3;
    const double sll = s.xl2 * f2 + s.xl3 * f3 + s.xl4 * sinzf;
    const double sghl = s.xgh2 * f2 + s.xgh3 * f3 + s.xgh4 * sinzf;
    const double shll = s.xh2 * f2 + s.xh3 * f3;
    double pe = ses + sel;
    double pinc = sis + sil;
    double pl = sls + sll;
    double pgh = sghs + sghl;
    double ph = shs + shll;
    if (init) return;
    pe -= s.peo;
    pinc -= s.pinco;
    pl -= s.plo;
    pgh -= s.pgho;
    ph -= s.pho;
    inclp += pinc;
    ep += pe;
    const SinCos inclpSc = sinCosOf(inclp);
    const double sinip = inclpSc.s;
    const double cosip = inclpSc.c;
    if (inclp >= 0.2) {
        ph /= sinip;
        pgh -= cosip * ph;
        argpp += pgh;
        nodep += ph;
        mp += pl;
    } else {
        // Lyddane's modification for low inclinations.
        const SinCos nodepSc = sinCosOf(nodep);
        const double sinop = nodepSc.s;
        const double cosop = nodepSc.c;
        double alfdp = sinip * sinop;
        double betdp = sinip * cosop;
        const double dalf = ph * cosop + pinc * cosip * sinop;
        const double dbet = -ph * sinop + pinc * cosip * cosop;
        alfdp += dalf;
        betdp += dbet;
        nodep = remainderOfTurn(nodep);
        const double xls = mp + argpp + pl + pgh + (cosip - pinc * sinip) * nodep;
        const double xnoh = nodep;
        nodep = std::atan2(alfdp, betdp);
        if (std::fabs(xnoh - nodep) > kPi) nodep += nodep < xnoh ? kTwoPi : -kTwoPi;
        mp += pl;
        argpp = xls - mp - cosip * nodep;
    }
}

struct Dscom {
    double snodm, cnodm, sinim, cosim, sinomm, cosomm, day, em, emsq, gam, rtemsq;
    double s1, s2, s3, s4, s5, s6, s7, ss1, ss2, ss3, ss4, ss5, ss6, ss7;
    double sz1, sz2, sz3, sz11, sz12, sz13, sz21, sz22, sz23, sz31, sz32, sz33;
    double nm, z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// Deep-space common terms (fills the periodic coefficients of `s`).
Dscom dscom(State& s, double epoch, double ep, double argpp, double tc, double inclp, double nodep, double np) {
    constexpr double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7, zsinis = 0.39785416,
                     zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;
    Dscom d{};
    d.nm = np;
    d.em = ep;
    d.snodm = std::sin(nodep);
    d.cnodm = std::cos(nodep);
    d.sinomm = std::sin(argpp);
    d.cosomm = std::cos(argpp);
    d.sinim = std::sin(inclp);
    d.cosim = std::cos(inclp);
    d.emsq = d.em * d.em;
    const double betasq = 1.0 - d.emsq;
    d.rtemsq = std::sqrt(betasq);
    s.peo = s.pinco = s.plo = s.pgho = s.pho = 0.0;
    d.day = epoch + 18261.5 + tc / 1440.0;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * d.day, kTwoPi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    d.gam = 5.8351514 + 0.0019443680 * d.day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    zx = d.gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis, zcosh = d.cnodm, zsinh = d.snodm;
    double cc = c1ss;
    const double xnoi = 1.0 / d.nm;
    for (int lsflg = 1; lsflg <= 2; ++lsflg) {
        const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        const double a8 = zsing * zsini;
        const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        const double a10 = zcosg * zsini;
        const double a2 = d.cosim * a7 + d.sinim * a8;
        const double a4 = d.cosim * a9 + d.sinim * a10;
        const double a5 = -d.sinim * a7 + d.cosim * a8;
        const double a6 = -d.sinim * a9 + d.cosim * a10;
        const double x1 = a1 * d.cosomm + a2 * d.sinomm;
        const double x2 = a3 * d.cosomm + a4 * d.sinomm;
        const double x3 = -a1 * d.sinomm + a2 * d.cosomm;
        const double x4 = -a3 * d.sinomm + a4 * d.cosomm;
        const double x5 = a5 * d.sinomm;
        const double x6 = a6 * d.sinomm;
        const double x7 = a5 * d.cosomm;
        const double x8 = a6 * d.cosomm;
        d.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        d.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        d.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        d.z1 = 3.0 * (a1 * a1 + a2 * a2) + d.z31 * d.emsq;
        d.z2 = 6.0 * (a1 * a3 + a2 * a4) + d.z32 * d.emsq;
        d.z3 = 3.0 * (a3 * a3 + a4 * a4) + d.z33 * d.emsq;
        d.z11 = -6.0 * a1 * a5 + d.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        d.z12 = -6.0 * (a1 * a6 + a3 * a5) + d.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        d.z13 = -6.0 * a3 * a6 + d.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        d.z21 = 6.0 * a2 * a5 + d.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        d.z22 = 6.0 * (a4 * a5 + a2 * a6) + d.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        d.z23 = 6.0 * a4 * a6 + d.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        d.z1 = d.z1 + d.z1 + betasq * d.z31;
        d.z2 = d.z2 + d.z2 + betasq * d.z32;
        d.z3 = d.z3 + d.z3 + betasq * d.z33;
        d.s3 = cc * xnoi;
        d.s2 = -0.5 * d.s3 / d.rtemsq;
        d.s4 = d.s3 * d.rtemsq;
        d.s1 = -15.0 * d.em * d.s4;
        d.s5 = x1 * x3 + x2 * x4;
        d.s6 = x2 * x3 + x1 * x4;
        d.s7 = x2 * x4 - x1 * x3;
        if (lsflg == 1) {
            d.ss1 = d.s1;
            d.ss2 = d.s2;
            d.ss3 = d.s3;
            d.ss4 = d.s4;
            d.ss5 = d.s5;
            d.ss6 = d.s6;
            d.ss7 = d.s7;
            d.sz1 = d.z1;
            d.sz2 = d.z2;
            d.sz3 = d.z3;
            d.sz11 = d.z11;
            d.sz12 = d.z12;
            d.sz13 = d.z13;
            d.sz21 = d.z21;
            d.sz22 = d.z22;
            d.sz23 = d.z23;
            d.sz31 = d.z31;
            d.sz32 = d.z32;
            d.sz33 = d.z33;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            zcosh = zcoshl * d.cnodm + zsinhl * d.snodm;
            zsinh = d.snodm * zcoshl - d.cnodm * zsinhl;
            cc = c1l;
        }
    }
    s.zmol = std::fmod(4.7199672 + 0.22997150 * d.day - d.gam, kTwoPi);
    s.zmos = std::fmod(6.2565837 + 0.017201977 * d.day, kTwoPi);
    s.se2 = 2.0 * d.ss1 * d.ss6;
    s.se3 = 2.0 * d.ss1 * d.ss7;
    s.si2 = 2.0 * d.ss2 * d.sz12;
    s.si3 = 2.0 * d.ss2 * (d.sz13 - d.sz11);
    s.sl2 = -2.0 * d.ss3 * d.sz2;
    s.sl3 = -2.0 * d.ss3 * (d.sz3 - d.sz1);
    s.sl4 = -2.0 * d.ss3 * (-21.0 - 9.0 * d.emsq) * zes;
    s.sgh2 = 2.0 * d.ss4 * d.sz32;
    s.sgh3 = 2.0 * d.ss4 * (d.sz33 - d.sz31);
    s.sgh4 = -18.0 * d.ss4 * zes;
    s.sh2 = -2.0 * d.ss2 * d.sz22;
    s.sh3 = -2.0 * d.ss2 * (d.sz23 - d.sz21);
    s.ee2 = 2.0 * d.s1 * d.s6;
    s.e3 = 2.0 * d.s1 * d.s7;
    s.xi2 = 2.0 * d.s2 * d.z12;
    s.xi3 = 2.0 * d.s2 * (d.z13 - d.z11);
    s.xl2 = -2.0 * d.s3 * d.z2;
    s.xl3 = -2.0 * d.s3 * (d.z3 - d.z1);
    s.xl4 = -2.0 * d.s3 * (-21.0 - 9.0 * d.emsq) * zel;
    s.xgh2 = 2.0 * d.s4 * d.z32;
    s.xgh3 = 2.0 * d.s4 * (d.z33 - d.z31);
    s.xgh4 = -18.0 * d.s4 * zel;
    s.xh2 = -2.0 * d.s2 * d.z22;
    s.xh3 = -2.0 * d.s2 * (d.z23 - d.z21);
    return d;
}

// Deep-space start: the resonance terms of 12-hour and synchronous orbits.
void dsinit(State& s, const Dscom& c, double t, double tc, double xpidot, double eccsq, double& em, double& argpm,
            double& inclm, double& mm, double& nm, double& nodem) {
    constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7, root22 = 1.7891679e-6,
                     root44 = 7.3636953e-9, root54 = 2.1765803e-9, rptim = 4.37526908801129966e-3,
                     root32 = 3.7393792e-7, root52 = 1.1428639e-7, znl = 1.5835218e-4, zns = 1.19459e-5;
    double emsq = c.emsq;
    const double cosim = c.cosim, sinim = c.sinim;
    s.irez = 0;
    if (nm < 0.0052359877 && nm > 0.0034906585) s.irez = 1;
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) s.irez = 2;

    const double ses = c.ss1 * zns * c.ss5;
    const double sis = c.ss2 * zns * (c.sz11 + c.sz13);
    const double sls = -zns * c.ss3 * (c.sz1 + c.sz3 - 14.0 - 6.0 * emsq);
    const double sghs = c.ss4 * zns * (c.sz31 + c.sz33 - 6.0);
    double shs = -zns * c.ss2 * (c.sz21 + c.sz23);
    if (inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2) shs = 0.0;
    if (sinim != 0.0) shs /= sinim;
    const double sgs = sghs - cosim * shs;

    s.dedt = ses + c.s1 * znl * c.s5;
    s.didt = sis + c.s2 * znl * (c.z11 + c.z13);
    s.dmdt = sls - znl * c.s3 * (c.z1 + c.z3 - 14.0 - 6.0 * emsq);
    const double sghl = c.s4 * znl * (c.z31 + c.z33 - 6.0);
    double shll = -znl * c.s2 * (c.z21 + c.z23);
    if (inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2) shll = 0.0;
    s.domdt = sgs + sghl;
    s.dnodt = shs;
    if (sinim != 0.0) {
        s.domdt -= cosim / sinim * shll;
        s.dnodt += shll / sinim;
    }
    const double dndt = 0.0;
    const double theta = std::fmod(s.gsto + tc * rptim, kTwoPi);
    em += s.dedt * t;
    inclm += s.didt * t;
    argpm += s.domdt * t;
    nodem += s.dnodt * t;
    mm += s.dmdt * t;

    if (s.irez == 0) return;
    const double aonv = std::pow(nm / kXke, kX2o3);
    if (s.irez == 2) {
        // Geopotential resonance of 12-hour orbits.
        const double cosisq = cosim * cosim;
        const double emo = em;
        em = s.ecco;
        const double emsqo = emsq;
        emsq = eccsq;
        const double eoc = em * emsq;
        const double g201 = -0.306 - (em - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g533, g521, g532;
        if (em <= 0.65) {
            g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
            g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
            if (em > 0.715) g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
            else g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
        }
        if (em < 0.7) {
            g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
        }
        const double sini2 = sinim * sinim;
        const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
        const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 = 9.84375 * sinim *
                            (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) +
                             0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
        const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                     6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
        const double f542 = 29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
        const double f543 = 29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));
        const double xno2 = nm * nm;
        const double ainv2 = aonv * aonv;
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * root22;
        s.d2201 = temp * f220 * g201;
        s.d2211 = temp * f221 * g211;
        temp1 *= aonv;
        temp = temp1 * root32;
        s.d3210 = temp * f321 * g310;
        s.d3222 = temp * f322 * g322;
        temp1 *= aonv;
        temp = 2.0 * temp1 * root44;
        s.d4410 = temp * f441 * g410;
        s.d4422 = temp * f442 * g422;
        temp1 *= aonv;
        temp = temp1 * root52;
        s.d5220 = temp * f522 * g520;
        s.d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        s.d5421 = temp * f542 * g521;
        s.d5433 = temp * f543 * g533;
        s.xlamo = std::fmod(s.mo + s.nodeo + s.nodeo - theta - theta, kTwoPi);
        s.xfact = s.mdot + s.dmdt + 2.0 * (s.nodedot + s.dnodt - rptim) - s.noUnkozai;
        em = emo;
        emsq = emsqo;
    }
    if (s.irez == 1) {
        // Synchronous resonance.
        const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
        const double g310 = 1.0 + 2.0 * emsq;
        const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
        const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
        const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
        double f330 = 1.0 + cosim;
        f330 = 1.875 * f330 * f330 * f330;
        s.del1 = 3.0 * nm * nm * aonv * aonv;
        s.del2 = 2.0 * s.del1 * f220 * g200 * q22;
        s.del3 = 3.0 * s.del1 * f330 * g300 * q33 * aonv;
        s.del1 = s.del1 * f311 * g310 * q31 * aonv;
        s.xlamo = std::fmod(s.mo + s.nodeo + s.argpo - theta, kTwoPi);
        s.xfact = s.mdot + xpidot - rptim + s.dmdt + s.domdt + s.dnodt - s.noUnkozai;
    }
    s.xli = s.xlamo;
    s.xni = s.noUnkozai;
    nm = s.noUnkozai + dndt;
}

constexpr double kResonanceStep = 720.0; // minutes
constexpr int kResonanceStepsKept = 30;  // 15 days each way

struct ResonanceRates {
    double xndt{0};
    double xldot{0};
    double xnddt{0};
};

// The rates of the resonance terms at one point of the integration.
ResonanceRates resonanceRates(const State& s, double xli, double xni, double atime) {
    constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087, g22 = 5.7686396, g32 = 0.95240898,
                     g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
    ResonanceRates r;
    if (s.irez != 2) {
        const SinCos a1 = sinCosOf(xli - fasx2), a2 = sinCosOf(2.0 * (xli - fasx4)), a3 = sinCosOf(3.0 * (xli - fasx6));
        r.xndt = s.del1 * a1.s + s.del2 * a2.s + s.del3 * a3.s;
        r.xldot = xni + s.xfact;
        r.xnddt = s.del1 * a1.c + 2.0 * s.del2 * a2.c + 3.0 * s.del3 * a3.c;
        r.xnddt *= r.xldot;
    } else {
        const double xomi = s.argpo + s.argpdot * atime;
        const double x2omi = xomi + xomi;
        const double x2li = xli + xli;
        r.xndt = s.d2201 * std::sin(x2omi + xli - g22) + s.d2211 * std::sin(xli - g22) +
                 s.d3210 * std::sin(xomi + xli - g32) + s.d3222 * std::sin(-xomi + xli - g32) +
                 s.d4410 * std::sin(x2omi + x2li - g44) + s.d4422 * std::sin(x2li - g44) +
                 s.d5220 * std::sin(xomi + xli - g52) + s.d5232 * std::sin(-xomi + xli - g52) +
                 s.d5421 * std::sin(xomi + x2li - g54) + s.d5433 * std::sin(-xomi + x2li - g54);
        r.xldot = xni + s.xfact;
        r.xnddt = s.d2201 * std::cos(x2omi + xli - g22) + s.d2211 * std::cos(xli - g22) +
                  s.d3210 * std::cos(xomi + xli - g32) + s.d3222 * std::cos(-xomi + xli - g32) +
                  s.d5220 * std::cos(xomi + xli - g52) + s.d5232 * std::cos(-xomi + xli - g52) +
                  2.0 * (s.d4410 * std::cos(x2omi + x2li - g44) + s.d4422 * std::cos(x2li - g44) +
                         s.d5421 * std::cos(xomi + x2li - g54) + s.d5433 * std::cos(-xomi + x2li - g54));
        r.xnddt *= r.xldot;
    }
    return r;
}

// One 720-minute step of the integration (a second-order Taylor step).
void resonanceStep(const ResonanceRates& r, double delt, double& xli, double& xni) {
    constexpr double step2 = 259200.0;
    xli = xli + r.xldot * delt + r.xndt * step2;
    xni = xni + r.xndt * delt + r.xnddt * step2;
}

// The states at the first whole steps, by the very operations a propagation would do, so that
// starting from one gives the same bits as integrating up to it.
void keepResonanceSteps(State& s) {
    for (const double delt : {kResonanceStep, -kResonanceStep}) {
        auto& steps = delt > 0.0 ? s.resonanceAhead : s.resonanceBehind;
        double xli = s.xlamo, xni = s.noUnkozai, atime = 0.0;
        steps.push_back({xli, xni});
        for (int k = 1; k <= kResonanceStepsKept; ++k) {
            resonanceStep(resonanceRates(s, xli, xni, atime), delt, xli, xni);
            atime += delt;
            steps.push_back({xli, xni});
        }
    }
}

// Deep-space secular effects and the resonance integration.
void dspace(const State& s, double t, double tc, double& em, double& argpm, double& inclm, double& mm, double& nodem,
            double& nm) {
    constexpr double rptim = 4.37526908801129966e-3, stepp = kResonanceStep, stepn = -kResonanceStep;
    const double theta = remainderOfTurn(s.gsto + tc * rptim);
    em += s.dedt * t;
    inclm += s.didt * t;
    argpm += s.domdt * t;
    nodem += s.dnodt * t;
    mm += s.dmdt * t;
    if (s.irez == 0) return;

    const double delt = t > 0.0 ? stepp : stepn;
    // The integration from the epoch passes every whole step short of t's own without stopping:
    // start at a kept one at or below it (one less than the quotient says, against its rounding).
    const auto& kept = t > 0.0 ? s.resonanceAhead : s.resonanceBehind;
    int start = 0;
    if (!kept.empty()) start = int(std::clamp(std::floor(std::fabs(t) / stepp) - 1.0, 0.0, double(kept.size() - 1)));
    double atime = double(start) * delt; // whole multiples of 720 are exact, as the sum of steps is
    double xli = kept.empty() ? s.xlamo : kept[size_t(start)].xli;
    double xni = kept.empty() ? s.noUnkozai : kept[size_t(start)].xni;
    double ft = 0.0;
    ResonanceRates rates;
    for (;;) {
        rates = resonanceRates(s, xli, xni, atime);
        if (std::fabs(t - atime) < stepp) {
            ft = t - atime;
            break;
        }
        resonanceStep(rates, delt, xli, xni);
        atime += delt;
    }
    const double xndt = rates.xndt, xldot = rates.xldot, xnddt = rates.xnddt;
    nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    if (s.irez != 1) mm = xl - 2.0 * nodem + 2.0 * theta;
    else mm = xl - nodem - argpm + theta;
    // nm already holds no + dndt
}

bool readNumber(const QString& text, double& out) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The TLE's "assumed decimal point" form: " 12345-5" is 0.12345e-5.
bool readExponentForm(const QString& field, double& out) {
    if (field.size() < 8) return false;
    const QString mantissa = field.mid(0, 1).trimmed() + QStringLiteral("0.") + field.mid(1, 5).trimmed();
    double m = 0;
    if (!readNumber(mantissa, m)) {
        // A blank field is zero.
        if (field.trimmed().isEmpty()) {
            out = 0;
            return true;
        }
        return false;
    }
    bool ok = false;
    const int exponent = field.mid(6, 2).trimmed().toInt(&ok);
    if (!ok) return false;
    out = m * std::pow(10.0, exponent);
    return true;
}

} // namespace

double julianDateOfUnixMs(qint64 unixMs) { return 2440587.5 + double(unixMs) / 86'400'000.0; }

namespace {

// GMST from the Julian centuries since J2000 (UT1 taken as UTC).
double siderealTimeAt(double tut1) {
    double temp = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 + (876600.0 * 3600 + 8640184.812866) * tut1 +
                  67310.54841;
    temp = remainderOfTurn(temp * kDeg2Rad / 240.0);
    if (temp < 0.0) temp += kTwoPi;
    return temp;
}

// The point below a TEME position, given the sidereal time `g` of that moment.
SubPoint subPointAtSiderealTime(const Vec3& r, double g) {
    // TEME to Earth-fixed is a turn about the polar axis by the sidereal time (polar motion is far
    // below a pixel): it leaves the distance from the axis and the height over the equator as they
    // are and only takes g off the longitude, so no rotation is made.
    const double z = r.z;
    const double p = std::sqrt(r.x * r.x + r.y * r.y);
    // Bowring's closed form: within millimetres of the iterated latitude for any orbit's height, at
    // a fraction of its cost (the map asks for thousands of points a second). The sines and cosines
    // of its two angles are read off the sides of their triangles rather than computed from them.
    constexpr double a = 6378.137;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double b = a * (1.0 - f);
    constexpr double e2 = f * (2.0 - f);
    constexpr double ep2 = (a * a - b * b) / (b * b);
    const double za = z * a, pb = p * b;
    const double thetaSide = std::sqrt(za * za + pb * pb);
    const double st = thetaSide > 0.0 ? za / thetaSide : 0.0;
    const double ct = thetaSide > 0.0 ? pb / thetaSide : 1.0;
    const double latY = z + ep2 * b * st * st * st;
    const double latX = p - e2 * a * ct * ct * ct;
    const double lat = arcTangent2(latY, latX);
    const double latSide = std::sqrt(latY * latY + latX * latX);
    const double sinLat = latSide > 0.0 ? latY / latSide : 0.0;
    const double cosLat = latSide > 0.0 ? latX / latSide : 1.0;
    const double n = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
    const double height = std::fabs(cosLat) > 1e-9 ? p / cosLat - n : std::fabs(z) - n * (1.0 - e2);
    // atan2 gives -pi…pi and g lies in 0…2pi: one turn back brings the difference into range.
    double lon = arcTangent2(r.y, r.x) - g;
    if (lon < -kPi) lon += kTwoPi;
    double lonDeg = lon / kDeg2Rad;
    if (lonDeg > 180.0) lonDeg -= 360.0;
    if (lonDeg < -180.0) lonDeg += 360.0;
    return SubPoint{lat / kDeg2Rad, lonDeg, height};
}

constexpr double kJ2000UnixMs = (2451545.0 - 2440587.5) * 86'400'000.0;
constexpr double kMsPerJulianCentury = 36525.0 * 86'400'000.0;

} // namespace

double greenwichSiderealTime(double jd) { return siderealTimeAt((jd - 2451545.0) / 36525.0); }

SubPoint subPointOf(const Vec3& r, double jd) { return subPointAtSiderealTime(r, greenwichSiderealTime(jd)); }

std::optional<ElementSet> ElementSet::parse(const QString& line1, const QString& line2, const QString& name) {
    if (line1.size() < 69 || line2.size() < 69) return std::nullopt;
    if (!line1.startsWith(u"1 ") || !line2.startsWith(u"2 ")) return std::nullopt;
    // The fixed columns of the format: a line whose points and gaps sit elsewhere is not a TLE.
    if (line1[23] != u'.' || line1[34] != u'.' || line2[11] != u'.' || line2[20] != u'.' || line2[37] != u'.' ||
        line2[46] != u'.')
        return std::nullopt;
    if (line1.mid(2, 5).trimmed() != line2.mid(2, 5).trimmed()) return std::nullopt;

    ElementSet el;
    el.name = name;
    bool ok = false;
    el.catalogNumber = line1.mid(2, 5).trimmed().toInt(&ok);
    if (!ok) el.catalogNumber = 0; // the letter-led numbers of the newest objects
    const int twoDigitYear = line1.mid(18, 2).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    double epochDays = 0;
    if (!readNumber(line1.mid(20, 12), epochDays) || epochDays < 1.0 || epochDays >= 367.0) return std::nullopt;
    double ndot = 0, nddot = 0, bstar = 0;
    if (!readNumber(line1.mid(33, 10), ndot)) return std::nullopt;
    if (!readExponentForm(line1.mid(44, 8), nddot)) return std::nullopt;
    if (!readExponentForm(line1.mid(53, 8), bstar)) return std::nullopt;
    double incl = 0, raan = 0, argp = 0, mo = 0, no = 0, ecc = 0;
    QString eccText = line2.mid(26, 7);
    eccText.replace(u' ', u'0');
    if (!readNumber(line2.mid(8, 8), incl) || !readNumber(line2.mid(17, 8), raan) ||
        !readNumber(QStringLiteral("0.") + eccText, ecc) || !readNumber(line2.mid(34, 8), argp) ||
        !readNumber(line2.mid(43, 8), mo) || !readNumber(line2.mid(52, 11), no))
        return std::nullopt;
    if (no <= 0.0) return std::nullopt;

    const int year = twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
    const double jan1Jd = 2440587.5 + double(QDate(1970, 1, 1).daysTo(QDate(year, 1, 1)));
    el.epochJd = jan1Jd + epochDays - 1.0;
    el.meanMotion = no / kXpdotp;
    el.ndot = ndot / (kXpdotp * 1440.0);
    el.nddot = nddot / (kXpdotp * 1440.0 * 1440.0);
    el.bstar = bstar;
    el.inclination = incl * kDeg2Rad;
    el.raan = raan * kDeg2Rad;
    el.argPerigee = argp * kDeg2Rad;
    el.meanAnomaly = mo * kDeg2Rad;
    el.eccentricity = ecc;
    return el;
}

Sgp4::Sgp4(const ElementSet& elements) : m_el(elements) {
    auto state = std::make_shared<State>();
    State& s = *state;
    s.bstar = m_el.bstar;
    s.ecco = m_el.eccentricity;
    s.argpo = m_el.argPerigee;
    s.inclo = m_el.inclination;
    s.mo = m_el.meanAnomaly;
    s.nodeo = m_el.raan;
    const double epoch = m_el.epochJd - 2433281.5; // days from 0 Jan 1950

    const double ss = 78.0 / kEarthRadiusKm + 1.0;
    const double qzms2ttemp = (120.0 - 78.0) / kEarthRadiusKm;
    const double qzms2t = qzms2ttemp * qzms2ttemp * qzms2ttemp * qzms2ttemp;

    // initl: un-Kozai the mean motion, the sidereal time of the epoch.
    const double eccsq = s.ecco * s.ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(s.inclo);
    const double cosio2 = cosio * cosio;
    const double ak = std::pow(kXke / m_el.meanMotion, kX2o3);
    const double d1 = 0.75 * kJ2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double delPrime = d1 / (ak * ak);
    const double adel = ak * (1.0 - delPrime * delPrime - delPrime * (1.0 / 3.0 + 134.0 * delPrime * delPrime / 81.0));
    delPrime = d1 / (adel * adel);
    s.noUnkozai = m_el.meanMotion / (1.0 + delPrime);
    const double ao = std::pow(kXke / s.noUnkozai, kX2o3);
    const double sinio = std::sin(s.inclo);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    s.con41 = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    const double rp = ao * (1.0 - s.ecco);
    s.gsto = greenwichSiderealTime(epoch + 2433281.5);

    if (!(omeosq >= 0.0 || s.noUnkozai >= 0.0) || s.ecco >= 1.0 || !std::isfinite(ao)) {
        m_valid = false;
        return;
    }
    s.isimp = rp < 220.0 / kEarthRadiusKm + 1.0 ? 1 : 0;
    double sfour = ss;
    double qzms24 = qzms2t;
    const double perige = (rp - 1.0) * kEarthRadiusKm;
    if (perige < 156.0) {
        sfour = perige - 78.0;
        if (perige < 98.0) sfour = 20.0;
        const double qzms24temp = (120.0 - sfour) / kEarthRadiusKm;
        qzms24 = qzms24temp * qzms24temp * qzms24temp * qzms24temp;
        sfour = sfour / kEarthRadiusKm + 1.0;
    }
    const double pinvsq = 1.0 / posq;
    const double tsi = 1.0 / (ao - sfour);
    s.eta = ao * s.ecco * tsi;
    const double etasq = s.eta * s.eta;
    const double eeta = s.ecco * s.eta;
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * s.noUnkozai *
                       (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * kJ2 * tsi / psisq * s.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    s.cc1 = s.bstar * cc2;
    double cc3 = 0.0;
    if (s.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * kJ3oj2 * s.noUnkozai * sinio / s.ecco;
    s.x1mth2 = 1.0 - cosio2;
    s.cc4 = 2.0 * s.noUnkozai * coef1 * ao * omeosq *
            (s.eta * (2.0 + 0.5 * etasq) + s.ecco * (0.5 + 2.0 * etasq) -
             kJ2 * tsi / (ao * psisq) *
                 (-3.0 * s.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * s.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * s.argpo)));
    s.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * kJ2 * pinvsq * s.noUnkozai;
    const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
    const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * s.noUnkozai;
    s.mdot = s.noUnkozai + 0.5 * temp1 * rteosq * s.con41 +
             0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    s.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    s.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    const double xpidot = s.argpdot + s.nodedot;
    s.omgcof = s.bstar * cc3 * std::cos(s.argpo);
    s.xmcof = 0.0;
    if (s.ecco > 1.0e-4) s.xmcof = -kX2o3 * coef * s.bstar / eeta;
    s.nodecf = 3.5 * omeosq * xhdot1 * s.cc1;
    s.t2cof = 1.5 * s.cc1;
    if (std::fabs(cosio + 1.0) > 1.5e-12) s.xlcof = -0.25 * kJ3oj2 * sinio * (3.0 + 5.0 * cosio) / (1.0 + cosio);
    else s.xlcof = -0.25 * kJ3oj2 * sinio * (3.0 + 5.0 * cosio) / kTemp4;
    s.aycof = -0.5 * kJ3oj2 * sinio;
    const double delmotemp = 1.0 + s.eta * std::cos(s.mo);
    s.delmo = delmotemp * delmotemp * delmotemp;
    s.sinmao = std::sin(s.mo);
    s.x7thm1 = 7.0 * cosio2 - 1.0;

    if (2.0 * kPi / s.noUnkozai >= 225.0) {
        // Periods of 225 minutes and more: the deep-space terms.
        s.deepSpace = true;
        s.isimp = 1;
        const double tc = 0.0;
        double inclm = s.inclo;
        const Dscom c = dscom(s, epoch, s.ecco, s.argpo, tc, s.inclo, s.nodeo, s.noUnkozai);
        dpper(s, 0.0, true, s.ecco, s.inclo, s.nodeo, s.argpo, s.mo);
        double em = c.em, argpm = 0.0, mm = 0.0, nm = c.nm, nodem = 0.0;
        dsinit(s, c, 0.0, tc, xpidot, eccsq, em, argpm, inclm, mm, nm, nodem);
        if (s.irez != 0) keepResonanceSteps(s);
    }
    if (s.isimp != 1) {
        const double cc1sq = s.cc1 * s.cc1;
        s.d2 = 4.0 * ao * tsi * cc1sq;
        const double temp = s.d2 * tsi * s.cc1 / 3.0;
        s.d3 = (17.0 * ao + sfour) * temp;
        s.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * s.cc1;
        s.t3cof = s.d2 + 2.0 * cc1sq;
        s.t4cof = 0.25 * (3.0 * s.d3 + s.cc1 * (12.0 * s.d2 + 10.0 * cc1sq));
        s.t5cof = 0.2 * (3.0 * s.d4 + 12.0 * s.cc1 * s.d3 + 6.0 * s.d2 * s.d2 + 15.0 * cc1sq * (2.0 * s.d2 + cc1sq));
    }
    s.sinio = std::sin(s.inclo);
    s.cosio = std::cos(s.inclo);
    const double ratio = kXke / s.noUnkozai;
    s.akFactor = std::cbrt(ratio * ratio);
    s.epochUnixMs = (m_el.epochJd - 2440587.5) * 86'400'000.0;
    m_state = std::move(state);
    m_valid = positionAt(0.0).has_value();
}

std::optional<Vec3> Sgp4::positionAt(double t) const {
    if (!m_state || !std::isfinite(t)) return std::nullopt;
    const State& s = *m_state;
    const double xmdf = s.mo + s.mdot * t;
    const double argpdf = s.argpo + s.argpdot * t;
    const double nodedf = s.nodeo + s.nodedot * t;
    double argpm = argpdf;
    double mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + s.nodecf * t2;
    double tempa = 1.0 - s.cc1 * t;
    double tempe = s.bstar * s.cc4 * t;
    double templ = s.t2cof * t2;
    // The mean anomaly's pair where the drag terms below give it on the way.
    SinCos xmdfSc;
    double mmShift = 0.0;
    bool haveXmdfSc = false;
    if (s.isimp != 1) {
        const double delomg = s.omgcof * t;
        xmdfSc = sinCosOf(xmdf);
        haveXmdfSc = true;
        const double delmtemp = 1.0 + s.eta * xmdfSc.c;
        const double delm = s.xmcof * (delmtemp * delmtemp * delmtemp - s.delmo);
        const double temp = delomg + delm;
        mm = xmdf + temp;
        mmShift = temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - s.d2 * t2 - s.d3 * t3 - s.d4 * t4;
        tempe = tempe + s.bstar * s.cc5 * (turnedBy(xmdfSc, temp).s - s.sinmao);
        templ = templ + s.t3cof * t3 + t4 * (s.t4cof + t * s.t5cof);
    }
    double nm = s.noUnkozai;
    double em = s.ecco;
    double inclm = s.inclo;
    if (s.deepSpace) dspace(s, t, t, em, argpm, inclm, mm, nodem, nm);
    if (nm <= 0.0) return std::nullopt;
    // (ke / n)^(2/3) as a root (a third of pow's cost), and only where resonance moved n.
    double akFactor = s.akFactor;
    if (s.irez != 0) {
        const double ratio = kXke / nm;
        akFactor = std::cbrt(ratio * ratio);
    }
    const double am = akFactor * tempa * tempa;
    em -= tempe;
    if (em >= 1.0 || em < -0.001) return std::nullopt;
    if (em < 1.0e-6) em = 1.0e-6;
    mm += s.noUnkozai * templ;
    mmShift += s.noUnkozai * templ;

    double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
    // Near the Earth the inclination keeps its epoch value.
    double sinip = s.sinio, cosip = s.cosio;
    double aycof = s.aycof, xlcof = s.xlcof, con41 = s.con41, x1mth2 = s.x1mth2, x7thm1 = s.x7thm1;
    SinCos mpSc;
    if (!s.deepSpace) {
        // Near the Earth the node, the perigee and the mean anomaly only go into sines and cosines
        // and into Kepler's u, so their whole turns are left in (taking them out changes u in its
        // last bits only), and the mean anomaly's pair is turned on from the one the drag terms made.
        if (haveXmdfSc && std::fabs(mmShift) <= 0.125) mpSc = turnedBy(xmdfSc, mmShift);
        else mpSc = sinCosOf(mp);
    } else {
        double xlm = mm + argpm + nodem;
        nodem = remainderOfTurn(nodem);
        argpm = remainderOfTurn(argpm);
        xlm = remainderOfTurn(xlm);
        mm = remainderOfTurn(xlm - argpm - nodem);
        argpp = argpm;
        nodep = nodem;
        mp = mm;
        dpper(s, t, false, ep, xincp, nodep, argpp, mp);
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep += kPi;
            argpp -= kPi;
        }
        if (ep < 0.0 || ep > 1.0) return std::nullopt;
        const SinCos xincpSc = sinCosOf(xincp);
        sinip = xincpSc.s;
        cosip = xincpSc.c;
        aycof = -0.5 * kJ3oj2 * sinip;
        if (std::fabs(cosip + 1.0) > 1.5e-12) xlcof = -0.25 * kJ3oj2 * sinip * (3.0 + 5.0 * cosip) / (1.0 + cosip);
        else xlcof = -0.25 * kJ3oj2 * sinip * (3.0 + 5.0 * cosip) / kTemp4;
    }
    // Long-period periodics, then Kepler's equation.
    const SinCos argppSc = sinCosOf(argpp);
    const double axnl = ep * argppSc.c;
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * argppSc.s + temp * aycof;
    const double xlCorrection = temp * xlcof * axnl;
    double u = 0;
    SinCos eo1Sc;
    if (!s.deepSpace) {
        // u = M + ω + the small correction: its pair from the two pairs in hand.
        u = remainderOfTurn(mp + argpp + xlCorrection);
        const SinCos sum{mpSc.s * argppSc.c + mpSc.c * argppSc.s, mpSc.c * argppSc.c - mpSc.s * argppSc.s};
        eo1Sc = turnedBy(sum, xlCorrection);
    } else {
        const double xl = mp + argpp + nodep + xlCorrection;
        u = remainderOfTurn(xl - nodep);
        eo1Sc = sinCosOf(u);
    }
    double eo1 = u;
    double tem5 = 9999.9;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        // Each Newton step moves the anomaly by the last (mostly tiny) correction.
        if (ktr > 1) eo1Sc = std::fabs(tem5) <= 0.125 ? turnedBy(eo1Sc, tem5) : sinCosOf(eo1);
        const double sineo1 = eo1Sc.s, coseo1 = eo1Sc.c;
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 += tem5;
    }
    // Short-period periodics.
    const double sineo1 = eo1Sc.s, coseo1 = eo1Sc.c;
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0) return std::nullopt;
    const double rl = am * (1.0 - ecose);
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * kJ2 * temp;
    const double temp2 = temp1 * temp;
    if (s.deepSpace) {
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    if (mrt < 1.0) return std::nullopt; // below the Earth's surface: decayed
    // The argument of latitude, the node and the inclination each get a small short-period
    // correction; the first and the last turn a pair already known (the true anomaly's direction,
    // the inclination's pair) instead of an atan2 and two more sincos calls.
    const double uNorm = std::sqrt(sinu * sinu + cosu * cosu);
    const SinCos uSc = uNorm > 0.0 ? SinCos{sinu / uNorm, cosu / uNorm} : SinCos{0.0, 1.0};
    const SinCos suSc = turnedBy(uSc, -0.25 * temp2 * x7thm1 * sin2u);
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const SinCos incSc = turnedBy({sinip, cosip}, 1.5 * temp2 * cosip * sinip * cos2u);
    const double sinsu = suSc.s, cossu = suSc.c;
    const SinCos xnodeSc = sinCosOf(xnode);
    const double snod = xnodeSc.s, cnod = xnodeSc.c;
    const double sini = incSc.s, cosi = incSc.c;
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double mr = mrt * kEarthRadiusKm;
    const Vec3 r{mr * ux, mr * uy, mr * uz};
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return std::nullopt;
    (void)kTumin;
    return r;
}

std::optional<Vec3> Sgp4::positionAtJd(double jd) const { return positionAt((jd - m_el.epochJd) * 1440.0); }

std::optional<SubPoint> Sgp4::subPointAt(qint64 unixMs) const {
    if (!m_state) return std::nullopt;
    // Straight from milliseconds: a Julian date in between would round the time to 40 µs.
    const double ms = double(unixMs);
    const auto r = positionAt((ms - m_state->epochUnixMs) / 60'000.0);
    if (!r) return std::nullopt;
    return subPointAtSiderealTime(*r, siderealTimeAt((ms - kJ2000UnixMs) / kMsPerJulianCentury));
}

} // namespace tarvo::orbit
