#pragma once

// Where a picture lies under the map: a similarity (scale, rotation, shift, never a
// mirror) from the picture's pixels to the ground, fitted to pairs of a pixel and the
// place in the world that it shows.

#include "map/map_data.h"
#include "waypoint/result.h"

#include <span>

namespace trovela {

/// A pixel of the picture (u to the right, v down, from its top left corner) and the
/// place on the ground (X, Z) that it shows.
struct PlacementPair {
    double u = 0, v = 0;
    double x = 0, z = 0;
    bool operator==(const PlacementPair&) const = default;
};

/// x = a u + b v + tx, z = b u - a v + tz: the picture's v axis runs down the screen
/// where Z runs up, so (u, -v) is turned by the angle atan2(b, a), scaled by hypot(a, b)
/// world units per pixel and shifted. Mirror images are not among these.
struct PicturePlacement {
    double a = 1, b = 0;
    double tx = 0, tz = 0;

    double toWorldX(double u, double v) const { return a * u + b * v + tx; }
    double toWorldZ(double u, double v) const { return b * u - a * v + tz; }
    /// The pixel that shows (x, z); the placement must not be degenerate.
    double toPictureU(double x, double z) const {
        return (a * (x - tx) + b * (z - tz)) / (a * a + b * b);
    }
    double toPictureV(double x, double z) const {
        return (b * (x - tx) - a * (z - tz)) / (a * a + b * b);
    }
    /// World units per pixel.
    double scale() const;
    /// The turn of the picture, counter-clockwise on the map, in degrees.
    double rotationDegrees() const;
    bool operator==(const PicturePlacement&) const = default;
};

/// Why a set of pairs places no picture.
enum class FitRefusal {
    TooFewPairs, ///< fewer than two pairs
    NotANumber,  ///< a coordinate that is not a finite number
    SamePixel,   ///< every pair names the same pixel of the picture
    SamePlace,   ///< every pair names the same place on the ground
    UpsideDown,  ///< without rotation, the pairs would turn the picture over
};

struct PlacementFit {
    PicturePlacement placement;
    /// The root mean square of the distances between where the fit puts each pair's
    /// pixel and the place given for it, and the largest of them, in world units: zero
    /// for two pairs with rotation, which are matched exactly.
    double rmsResidual = 0;
    double maxResidual = 0;
};

/// The similarity that puts the pairs' pixels nearest their places in the least-squares
/// sense (exactly, for two pairs with rotation). Without rotation the picture keeps its
/// up the map's way and only its scale and shift are fitted.
Result<PlacementFit, FitRefusal> fitPlacement(std::span<const PlacementPair> pairs,
                                              bool rotation = true);

/// Where a picture of width by height pixels lies until it is placed: unturned, its width
/// across the X range of bounds (the network's) and its middle at their middle in Z.
/// Bounds without extent give one unit per pixel about their middle.
PicturePlacement spanningPlacement(double width, double height, const MapRect& bounds);

} // namespace trovela
