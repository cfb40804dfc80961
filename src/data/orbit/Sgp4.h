#pragma once

// SGP4/SDP4 orbit propagation of a two-line element set (the NORAD model as published by
// Hoots and Roehrich, "Spacetrack Report #3", with the 2006 corrections of Vallado, Crawford,
// Hujsak and Kelso): WGS-72 constants and the "improved" operation mode, which is what the
// element sets are fitted with. Positions are in the TEME frame; `subPoint` turns one into the
// point on the WGS-84 ellipsoid below the satellite.

#include <QString>

#include <memory>
#include <optional>

namespace tarvo::orbit {

struct Vec3 {
    double x{0};
    double y{0};
    double z{0};
};

// The point below a satellite: latitude and longitude in degrees (longitude in -180…180) and the
// height above the WGS-84 ellipsoid in km.
struct SubPoint {
    double latitude{0};
    double longitude{0};
    double heightKm{0};
};

// The mean elements of one TLE, angles in radians, mean motion in radians per minute.
struct ElementSet {
    QString name;
    int catalogNumber{0};
    double epochJd{0}; // Julian date (UTC) of the elements
    double bstar{0};
    double ndot{0};
    double nddot{0};
    double eccentricity{0};
    double argPerigee{0};
    double inclination{0};
    double meanAnomaly{0};
    double meanMotion{0};
    double raan{0};

    // Reads the two lines (each at least 69 characters: pad shorter ones first); none for lines
    // that are not a TLE's first and second line or whose numbers do not read.
    [[nodiscard]] static std::optional<ElementSet> parse(const QString& line1, const QString& line2,
                                                         const QString& name = {});
};

[[nodiscard]] double julianDateOfUnixMs(qint64 unixMs);
// Greenwich mean sidereal time (radians) at a Julian date (UT1 taken as UTC).
[[nodiscard]] double greenwichSiderealTime(double jd);
// A TEME position at a Julian date as the point below it on the WGS-84 ellipsoid.
[[nodiscard]] SubPoint subPointOf(const Vec3& temeKm, double jd);

class Sgp4 {
public:
    // Initialises the model; `valid()` is false for elements it cannot use (a decayed or
    // hyperbolic orbit, a mean motion of zero).
    explicit Sgp4(const ElementSet& elements);

    [[nodiscard]] bool valid() const { return m_valid; }
    [[nodiscard]] const ElementSet& elements() const { return m_el; }
    // The TEME position (km) `minutes` after the epoch; none where the model breaks down (the
    // orbit decays, the eccentricity leaves 0…1).
    [[nodiscard]] std::optional<Vec3> positionAt(double minutesSinceEpoch) const;
    [[nodiscard]] std::optional<Vec3> positionAtJd(double jd) const;
    [[nodiscard]] std::optional<SubPoint> subPointAt(qint64 unixMs) const;

    struct State; // the model's constants, filled at initialisation

private:
    ElementSet m_el;
    bool m_valid{false};
    std::shared_ptr<const State> m_state;
};

} // namespace tarvo::orbit
