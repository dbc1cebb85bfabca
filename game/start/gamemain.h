// The game's entry: command line, start-up sequence and the fixed shutdown order.
#pragma once

#include <cstdint>

constexpr int MAP_NAME_SIZE = 80;
// Longest map name the command line accepts: room is left for ".map" and the terminator.
constexpr int MAP_NAME_LIMIT = MAP_NAME_SIZE - 5;

extern char map_name[MAP_NAME_SIZE]; // "nukeland.map" unless the command line names another
extern std::uint8_t net_mode;        // 0 master/slave, 1 peer-to-peer
extern std::uint8_t multiplayer;     // set after the network start: two or more players
// The network arguments: the "-net" word and every word after it (none without "-net").
extern int net_arg_count;
extern const char* const* net_args;

// Applies the command-line rules to the words after the program name (argv[1..argc-1]):
// before "-net" (any case, or "/net") every word is a map name, the last one winning, with
// ".map" added when it has no '.'; from "-net" on the words are network arguments, among
// them the mode words -n0 / -n1. A map name longer than MAP_NAME_LIMIT is refused with a
// message. Returns the number of refused words.
int gameparseargs(int argc, const char* const* argv);

// The data directory holding "stuff.dat": KOLTA_DATA, else "../data" beside the executable
// when it holds "stuff.dat", else the current directory. argv0 helps find the executable.
const char* gamedatadir(const char* argv0);

// Shows "startup.bmp" of the game's data on the start-up window, when there is one.
void startuppictureshow();

int gamemain(int argc, char** argv);
void gameshutdown();
// The mirror's and the water reflection's shade tables (17 and 18), toward grey and toward blue.
// Matching every shade of every colour takes a few milliseconds, and no frame uses them before
// it has seen a mirror or water in the frame before, so the game builds them just after its
// first frame is shown.
void fogtablesbuild();
