// The demo maps: "nukeland.map" (version 8, the whole game in one level) and "outpost.map"
// (a small version-7 map), built with the map writer; and the route through nukeland that
// the level is designed around, for the scripted walk that checks it.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> makenukeland();
std::vector<uint8_t> makeoutpost();

// What the walker does at a step of the route.
enum RouteAction : uint8_t {
    ROUTE_WALK,     // walk to the point
    ROUTE_USE,      // stand at the point, face `aim`, press use until the door there has opened
    ROUTE_BOARD,    // wait at the point until the train stands at its first stop, then step aboard
    ROUTE_RIDE,     // stand still until the train stands at its last stop
    ROUTE_WARP,     // walk to the point: the warp there sends the walker back to the hall
    ROUTE_PLATFORM, // climb onto the moving platform, ride it standing still, then walk off to the point
    ROUTE_LOOK,     // stand at the point and face `aim`: the mirror there
    ROUTE_WADE,     // walk into the pool at the point and stand in it a while
    ROUTE_DAIS,     // stand on the turning dais at the point while it turns
    ROUTE_LIFT,     // stand on the lift at the point, face `aim`, press use and ride it to its stop
    ROUTE_FLY,      // walk to the flight power-up at the point, fly up, hover and come down again
    ROUTE_RUN,      // run to the point
    ROUTE_CROUCH,   // walk to the point crouching
    ROUTE_JUMP,     // walk to the point and jump there
};

struct RouteStep {
    RouteAction action;
    int32_t x, y;         // where to go (for ROUTE_BOARD: the point aboard)
    int32_t aim_x, aim_y; // ROUTE_USE, ROUTE_LOOK, ROUTE_LIFT: what to face; ROUTE_BOARD: where to wait
    const char* what;
};

extern const RouteStep nukeland_route[];
extern const int nukeland_route_steps;
