// Tile numbers of the demo art that the code does not fix: the world textures a level uses.
#pragma once

enum {
    T_BRICK = 1,
    T_STONE = 2,
    T_METAL = 3,
    T_WOOD = 4,
    T_TECH = 5,
    T_FLOORTILE = 6,
    T_EARTH = 7,
    T_GRASS = 8,
    T_CEILPANEL = 9,
    T_CONCRETE = 10,
    T_PLATE = 11,
    T_GRATE = 12,  // masked, 255 holes
    T_WINDOW = 13, // masked panes
    T_DOOR = 14,   // metal door
    T_WOODDOOR = 16,
    T_HAZARD = 17,
    T_PIPES = 18,
    T_ROCK = 19,
    T_FENCE = 20, // masked chain link
    T_LIGHTPANEL = 21,
    T_CRATE = 22,
    T_ARROW = 23,   // a glowing arrow laid on the floor, pointing the way (sprite)
    T_LAVA = 200,   // 200..207 forward
    T_SCREEN = 208, // 208..211 oscillating
    T_FIELD = 212,  // 212..215 backward, animation word on 215
    T_FIELD_LAST = 215,
    T_BEACON = 216, // 216..219 forward, faster
};
