#pragma once

#include <cstdint>

namespace trovela {

/// Kinds of point that Add writes (the type options of the window).
enum class PointKind { Bars, Pedestrian, Techno, Np };

/// Where a new point stands in the route being built.
enum class RoutePosition { Start, Middle, End };

/// The remembered previous point of the route being built.
struct RouteState {
    std::int32_t prevIndex = 0;
    std::int32_t prevFirstLinkOffset = 0;
    float prevX = 0, prevY = 0, prevZ = 0;
    bool middleAdded = false;

    bool operator==(const RouteState&) const = default;
};

/// The route-position options: which one is selected and which are enabled.
/// As loaded: Start selected, all enabled. Ready: Start selected and enabled,
/// Middle and End disabled. Route open: Start disabled, Middle and End enabled.
struct RouteOptions {
    RoutePosition selected = RoutePosition::Start;
    bool startEnabled = true;
    bool middleEnabled = true;
    bool endEnabled = true;

    static RouteOptions ready() { return {RoutePosition::Start, true, false, false}; }
    static RouteOptions routeOpen(RoutePosition selected) { return {selected, false, true, true}; }
    bool isEnabled(RoutePosition position) const {
        return position == RoutePosition::Start    ? startEnabled
               : position == RoutePosition::Middle ? middleEnabled
                                                   : endEnabled;
    }
    bool operator==(const RouteOptions&) const = default;
};

} // namespace trovela
