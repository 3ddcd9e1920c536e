/*
 * Fits a similarity from picture pixels to the ground by least squares, in closed form. One pass
 * sums the centroids, a second the products of the offsets from them, and from these come scale
 * and turn, then shift. A last pass measures how far each pair misses. When no fit can be had,
 * spanningPlacement gives a placement from the network's bounds instead.
 */
#include "map/picture_fit.h"

#include <cmath>
#include <numbers>

namespace trovela {

double PicturePlacement::scale() const {
    return std::hypot(a, b);
}

double PicturePlacement::rotationDegrees() const {
    return std::atan2(b, a) * 180 / std::numbers::pi;
}

Result<PlacementFit, FitRefusal> fitPlacement(std::span<const PlacementPair> pairs, bool rotation) {
    if (pairs.size() < 2) {
        return FitRefusal::TooFewPairs;
    }
    const double n = static_cast<double>(pairs.size());
    // Centroids of the picture's points (u, -v) and of the places.
    double pu = 0, pv = 0, qx = 0, qz = 0;
    for (const auto& p : pairs) {
        if (!std::isfinite(p.u) || !std::isfinite(p.v) || !std::isfinite(p.x) ||
            !std::isfinite(p.z)) {
            return FitRefusal::NotANumber;
        }
        pu += p.u;
        pv -= p.v;
        qx += p.x;
        qz += p.z;
    }
    pu /= n;
    pv /= n;
    qx /= n;
    qz /= n;
    // Offsets are taken with v negated, so both sides have their second axis upward. Pixels (0, 0)
    // and (10, 0) shown at (0, 0) and (0, 20) give spread 50, dot 0 and cross 100, so a = 0, b =
    // 2: two units per pixel, turned 90 degrees.
    double spread = 0, placeSpread = 0, dot = 0, cross = 0;
    for (const auto& p : pairs) {
        const double du = p.u - pu, dv = -p.v - pv;
        const double dx = p.x - qx, dz = p.z - qz;
        spread += du * du + dv * dv;
        placeSpread += dx * dx + dz * dz;
        dot += du * dx + dv * dz;
        cross += du * dz - dv * dx;
    }
    // Less than a thousandth of a pixel between the points is one point.
    if (spread < 1e-6 * n) {
        return FitRefusal::SamePixel;
    }
    if (placeSpread == 0) {
        return FitRefusal::SamePlace;
    }
    PicturePlacement placed;
    placed.a = dot / spread;
    placed.b = rotation ? cross / spread : 0;
    if (!rotation && placed.a <= 0) {
        return FitRefusal::UpsideDown;
    }
    // Places that differ can still cancel out, as a square's corners given mirrored do: dot and
    // cross are then both 0. The negated test refuses NaN too.
    if (!(placed.scale() > 0) || !std::isfinite(placed.scale())) {
        return FitRefusal::SamePlace;
    }
    // The centroids map onto each other: q = M p + t.
    placed.tx = qx - (placed.a * pu - placed.b * pv);
    placed.tz = qz - (placed.b * pu + placed.a * pv);

    PlacementFit fit{placed, 0, 0};
    double squares = 0;
    for (const auto& p : pairs) {
        const double e =
            std::hypot(placed.toWorldX(p.u, p.v) - p.x, placed.toWorldZ(p.u, p.v) - p.z);
        squares += e * e;
        fit.maxResidual = std::max(fit.maxResidual, e);
    }
    fit.rmsResidual = std::sqrt(squares / n);
    return fit;
}

PicturePlacement spanningPlacement(double width, double height, const MapRect& bounds) {
    const double across = double(bounds.maxX) - bounds.minX;
    const double scale = width > 0 && across > 0 ? across / width : 1;
    const double middleX = (double(bounds.minX) + bounds.maxX) / 2;
    const double middleZ = (double(bounds.minZ) + bounds.maxZ) / 2;
    PicturePlacement placed;
    placed.a = scale;
    // The shift puts pixel (width / 2, height / 2) on the middle of the bounds.
    placed.tx = middleX - scale * width / 2;
    placed.tz = middleZ + scale * height / 2;
    return placed;
}

} // namespace trovela
