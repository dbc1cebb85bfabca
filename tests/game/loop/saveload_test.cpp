// Saved games of the first map in mid-action: the file's items, a round trip of every one of
// them, a swinging door saved in mid-swing going on as if never saved, damaged and foreign
// saves refused with the game untouched, failed writes, and the network refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/resource/lzw.h"
#include "engine/world/tables.h"
#include "game/loop/loop.h"
#include "game/loop/record.h"
#include "game/loop/saveload.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "net/net.h"
#include "platform/platform.h"
#include "tests/game/loop/savefixture.h"

namespace {

// Checks saving and loading against a live game that the fixture has brought to a tick with
// everything in motion. Some tests work on bytes in memory, built by savebuild and given to
// gameloadbytes, others on the save slot in the scratch directory through gamesave and gameload.
// Damaged saves are made by decoding a good one, changing a value and packing it again. Hashes of
// the state before and after show whether a refused load touched the game, and the on-screen
// message shows why it was refused.
std::string message() {
    return std::string(net_message, (size_t)net_message_length);
}

// A file that can't be opened gives an empty vector, the same as an empty file, so callers that
// need it to exist check for that.
std::vector<uint8> readfile(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8>(std::istreambuf_iterator<char>(f), {});
}

TEST(SaveFormat, TheItemsStandInTheFilesOrderWithItsRecordSizesAndCounts) {
    // Runs of items with the same record size and count (a counted item: its capacity).
    const struct {
        int32 size, count, items;
    } runs[] = {{4, 1, 3},     {4, 16, 7},     {2, 16, 5},     {4, 16, 2},   {2, 16, 3},    {4, 16, 1},
                {2, 16, 1},    {1, 16, 2},     {2, 16, 2},     {4, 16, 2},   {2, 1, 1},     {40, 4096, 1},
                {2, 1, 1},     {32, 16384, 1}, {44, 16384, 1}, {2, 4097, 1}, {2, 16384, 2}, {2, 1025, 1},
                {2, 16384, 2}, {4, 1, 4},      {1, 1, 6},      {2, 1, 2},    {4, 1, 1},     {6, 1, 1},
                {6, 16, 2},    {1, 80, 1},     {2, 1, 6},      {4, 1, 3},    {2, 16, 1},    {2, 1, 1},
                {2, 16, 1},    {2, 1, 1},      {2, 16, 1},     {2, 1, 1},    {2, 64, 1},    {2, 1, 1},
                {2, 64, 1},    {2, 1, 1},      {2, 16, 3},     {2, 1, 1},    {4, 16, 5},    {2, 1, 1},
                {2, 160, 1},   {2, 32, 6},     {4, 256, 2},    {2, 4, 2},    {2, 1, 1},     {4, 64, 2},
                {4, 4, 2},     {2, 512, 1},    {2, 4, 1},      {2, 1, 1},    {4, 32, 1},    {4, 4, 9},
                {2, 16, 3},    {4, 512, 4},    {4, 1, 4},      {2, 1, 1},    {4, 1, 2},     {1, 1, 1},
                {4, 1, 1},     {2, 256, 1},    {2, 1, 2},      {2, 64, 2}};
    // Items are numbered from 1 and the runs follow each other: the first covers items 1 to 3, the
    // next 4 to 10. By the same count the 40-byte records are item 30 and the 44-byte ones item
    // 33, the numbers the refusal messages use for sectors and sprites.
    int item = 1;
    for (const auto& r : runs)
        for (int k = 0; k < r.items; k++, item++) {
            // Stops the test before a table with too many entries could index past the last item.
            ASSERT_LE(item, STATE_ITEMS);
            EXPECT_EQ(state_blocks[item].size, r.size) << "item " << item << " " << state_blocks[item].name;
            EXPECT_EQ(state_blocks[item].count, r.count) << "item " << item << " " << state_blocks[item].name;
        }
    // The loop ends one past the last item it checked, so this also catches runs that cover too
    // few.
    EXPECT_EQ(item, STATE_ITEMS + 1);
}

// Starts each test from the same tick of the same map, whatever the test before did to the game.
// The search for that tick plays the route from its start, so it is done once and the number kept;
// each setup then prepares the map anew and plays straight to it.
class SavedGame : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping in the setup keeps the test's body from running, so the tests can count on the
        // data being there.
        if (!savefixtureopen()) GTEST_SKIP() << "no generated data";
        static const int32 first = midactiontick();
        ASSERT_GE(first, 0) << "the save route never has everything in motion at once";
        at = first;
        saveprepare("nukeland.map");
        saveplay(at);
        // remove_all and not remove, because a test may have left a directory, even a filled one,
        // under either name.
        std::filesystem::remove_all(SAVE_FILE);
        std::filesystem::remove_all(SAVE_TEMP_FILE);
        net_message_length = 0;
    }
    int32 at = 0;
};

// Every item scribbled over (except what a load compares with the game in play), then the save
// loaded: each item holds again what it held when the game was saved.
TEST_F(SavedGame, ALoadBringsBackEveryItem) {
    std::vector<uint8> file;
    savebuild(file);
    // Taken before the scribbling, in the same form as the copy made after the load, so the two
    // can be compared item by item.
    const std::vector<std::vector<uint8>> before = saveitems();
    const int32 clock = game_clock;
    for (int i = STATE_ITEMS; i >= 1; i--) {
        // The load compares these with the game in play: the players and their list, the sector
        // and wall counts, the map name and the shade tables. Scribbled over, they would make the
        // good save look foreign and it would be refused.
        if (i <= SI_CONNECT_NEXT || i == SI_NUM_SECTORS || i == SI_NUM_WALLS || i == SI_MAP_NAME ||
            i == SI_NUM_SHADES)
            continue;
        const int32 n = statecount(i);
        std::vector<uint8> bytes((size_t)state_blocks[i].size * (size_t)n);
        stategather(i, n, bytes.data());
        // An exclusive-or with a nonzero value changes each byte whatever it held, so an item that
        // the load forgets can't match by luck.
        for (uint8& b : bytes) b ^= 0xA5;
        if (i == SI_SECTORS || i == SI_WALLS) {
            // Heights and points only: the links tell which map a save belongs to.
            const int32 size = state_blocks[i].size;
            // The same exclusive-or a second time restores a byte. What stays scribbled is bytes 4
            // to 11 of a sector and bytes 0 to 7 of a wall; the rest of each record is as it was.
            for (int32 k = 0; k < n; k++)
                for (int32 j = 0; j < size; j++)
                    if (i == SI_SECTORS ? j < 4 || j >= 12 : j >= 8) bytes[(size_t)k * size + j] ^= 0xA5;
        }
        statescatter(i, n, bytes.data());
    }
    // Runs after the last item has been scattered, the reverse of the gathering that saveitems
    // does before it reads the first one.
    statelocalscatter();

    ASSERT_EQ(gameloadbytes(file.data(), (int64)file.size()), 0) << message();
    EXPECT_EQ(message(), "Game loaded.");
    const std::vector<std::vector<uint8>> after = saveitems();
    for (int i = 1; i <= STATE_ITEMS; i++) {
        // The timer is the one item that doesn't come back as saved: a load sets it to the saved
        // game clock, which is checked separately below.
        if (i != SI_CLOCKTICKS) {
            EXPECT_EQ(after[i], before[i]) << "item " << i << " " << state_blocks[i].name;
        }
    }
    // The timer and the tick count resume from the saved clock; the recording stops.
    EXPECT_EQ(clockticks, clock);
    EXPECT_EQ(tick_count, at);
    EXPECT_EQ(record_enabled, 0);
    // What the map registered for interpolation stays registered, and so is every running
    // animation's value.
    ASSERT_GT(interp_permanent, 0);
    // Each running animation must find its target among the interpolated values. The order and
    // position there don't matter, so the whole list is searched.
    for (int a = 0; a < animation_count; a++) {
        bool found = false;
        for (int k = 0; k < interp_count; k++)
            found = found || interp_values[k].target == animations[a].target;
        EXPECT_TRUE(found) << "animation " << a;
    }
    EXPECT_TRUE(midactionmissing().empty()) << midactionmissing();
}

// Saved with a swinging door in mid-swing, played on and loaded: the game then goes on to the same
// world as the game that was never saved.
TEST_F(SavedGame, ADoorSavedInMidSwingGoesOnAsIfNeverSaved) {
    ASSERT_GT(swing_door_count, 0);
    // Kept as a function because the comparison run has to set off the same door at the same tick.
    const auto swing = [] { swingdooractivate(swing_doors[0].sector); };
    swing();
    // Eight ticks into the swing the door must still be moving, or the save would not catch it in
    // mid-swing.
    saveplay(at + 8);
    ASSERT_NE(swing_doors[0].velocity, 0);
    const int16 points = swing_doors[0].point_count;
    ASSERT_EQ(gamesave(), 0) << message();
    EXPECT_EQ(message(), "Game saved.");
    // Plays 392 ticks past the save, so the load has a changed world to undo.
    saveplay(at + 400);
    ASSERT_EQ(gameload(), 0) << message();
    EXPECT_EQ(tick_count, at + 8);
    EXPECT_NE(swing_doors[0].velocity, 0);
    EXPECT_EQ(swing_doors[0].point_count, points);
    // Goes on from tick at + 8 to at + 600. The packets are chosen by tick number, so the ticks
    // played before the load are given the same input again.
    saveplay(at + 600);
    const uint64 loaded = worldhash();

    // The comparison run: the same map from its start, the same door at the same tick, then 600
    // ticks with no save or load between. Equal hashes mean that the save lost nothing the world
    // depends on.
    saveprepare("nukeland.map");
    saveplay(at);
    swing();
    saveplay(at + 600);
    EXPECT_EQ(worldhash(), loaded);
}

// The world hash covers the effect tables and the animations in use.
TEST_F(SavedGame, TheWorldHashCoversTheEffectsAndTheAnimations) {
    ASSERT_GT(animation_count, 0);
    const uint64 h = worldhash();
    // Each change is taken back before the next one, so every comparison with the first hash tests
    // a single value.
    animations[0].goal++;
    EXPECT_NE(worldhash(), h);
    animations[0].goal--;
    trains[0].position++;
    EXPECT_NE(worldhash(), h);
    trains[0].position--;
    fifo_done ^= 1;
    EXPECT_EQ(worldhash(), h) << "the FIFO is not in a saved game";
    fifo_done ^= 1;
    // Nor what free entries hold from an earlier game: nothing reads it.
    const int free_sprite = sector_sprite_head[SECTOR_LIMIT];
    ASSERT_GE(free_sprite, 0);
    sprites[free_sprite].x++;
    // The entry at the count is the first one past those in use.
    animations[animation_count].goal++;
    trains[train_count].position++;
    EXPECT_EQ(worldhash(), h);
}

// A file edited through its decoded image and written again, streams and all.
std::vector<uint8> edited(const std::vector<uint8>& good, const std::function<void(SaveImage&)>& edit) {
    // Working on the decoded image keeps the packed streams well formed. A refusal then comes from
    // the check of the changed value, not from a stream that can't be unpacked.
    SaveImage img;
    SaveFault fault{};
    EXPECT_EQ(savedecode(good.data(), (int64)good.size(), img, fault), 0) << fault.text;
    edit(img);
    std::vector<uint8> out;
    // Items are packed in file order and with the counts found when decoding. Changing the sector
    // count to 5000 therefore changes that number alone; the sectors that follow are still as many
    // as before.
    for (int i = 1; i <= STATE_ITEMS; i++)
        lzwappendblocks(saveitem(img, i), state_blocks[i].size, img.count[i], out);
    return out;
}

// Writes the low bytes of the value, as many as the item's record has, on a little-endian machine:
// 5000 (0x1388) goes into a two-byte item as 88 13. The record may be four bytes at most, since
// the copy reads from a four-byte value.
void poke(SaveImage& img, int item, int32 k, int32 value) {
    uint8* p = img.bytes.data() + img.offset[item] + (size_t)k * (size_t)state_blocks[item].size;
    std::memcpy(p, &value, (size_t)state_blocks[item].size);
}

// Views the item's bytes as an array of T, so T must have exactly the item's record size. The
// reference points into the image and is good while the image's bytes stay where they are.
template <class T> T& record(SaveImage& img, int item, int32 k) {
    return reinterpret_cast<T*>(img.bytes.data() + img.offset[item])[k];
}

TEST_F(SavedGame, DamagedAndForeignSavesAreRefusedAndTheGameGoesOnAsItWas) {
    std::vector<uint8> good;
    savebuild(good);
    SaveImage img;
    SaveFault fault{};
    // The image also tells where each item's stream ends in the file, which the truncated cases
    // use to cut at a chosen item.
    ASSERT_EQ(saveread(good.data(), (int64)good.size(), img, fault), 0) << fault.text;
    const auto truncated = [&](int64 n) { return std::vector<uint8>(good.begin(), good.begin() + n); };
    // A sprite known to be in a sector's list, for the cases that damage such a list or the
    // sprite's own sector.
    const int16 used = sector_sprite_head[players[0].sector];
    ASSERT_GE(used, 0);

    // Another map's save, made before this game is set up again.
    std::vector<uint8> outpost;
    // Building this save replaces the game in play, so nukeland is prepared again and played back
    // to the same tick before the cases run.
    saveprepare("outpost.map");
    savebuild(outpost);
    saveprepare("nukeland.map");
    saveplay(at);

    // Each case names the damage, the bytes to load and a part of the message that must come out.
    // The wanted text points at one particular check, so a save refused for some other reason
    // fails the test.
    const struct {
        const char* what;
        std::vector<uint8> bytes;
        const char* says;
    } cases[] = {
        {"nothing", {}, "player count (item 1, from byte 0) ends early"},
        {"three bytes", truncated(3), "ends early"},
        {"cut inside the sectors", truncated(img.end[SI_NUM_SECTORS] + 9), "sectors (item 30"},
        {"cut before the last item", truncated(img.end[SI_MIRROR_WALLS]), "mirror sectors (item 135"},
        {"one byte short", truncated((int64)good.size() - 1), "ends early"},
        {"a byte too many",
         [&] {
             // Works on a copy, since the undamaged bytes serve the later cases and the load at
             // the end.
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "goes on for 1 bytes after its last item"},
        {"a block longer than any",
         [&] {
             auto b = good;
             // The sprites' stream starts where the walls' ends, and its first two bytes are a
             // block's length. With both at FF the length is 65535, more than a block can have.
             b[img.end[SI_WALLS]] = b[img.end[SI_WALLS] + 1] = 0xFF;
             return b;
         }(),
         "sprites (item 33"},
        {"5000 sectors", edited(good, [](SaveImage& m) { poke(m, SI_NUM_SECTORS, 0, 5000); }),
         "sector count (item 29) is 5000, outside 0..4096"},
        {"65 mirrors", edited(good, [](SaveImage& m) { poke(m, SI_MIRROR_COUNT, 0, 65); }), "outside 0..64"},
        {"513 animations", edited(good, [](SaveImage& m) { poke(m, SI_ANIM_COUNT, 0, 513); }),
         "animation count is 513, outside 0..512"},
        {"five trains", edited(good, [](SaveImage& m) { poke(m, SI_TRAIN_COUNT, 0, 5); }),
         "train count is 5"},
        {"a wall leading outside",
         edited(good, [](SaveImage& m) { record<Wall>(m, SI_WALLS, 3).next_point = 9999; }),
         "wall 3: next_point"},
        {"a point beyond the bound",
         edited(good, [](SaveImage& m) { record<Wall>(m, SI_WALLS, 0).x = 1 << 30; }), "lies beyond"},
        {"a sprite in no saved sector",
         edited(good,
                [&](SaveImage& m) { record<Sprite>(m, SI_SPRITES, used).sector = (int16)(num_sectors + 3); }),
         "is outside the"},
        {"a sector list in a loop",
         edited(good, [&](SaveImage& m) { record<int16>(m, SI_NEXT_IN_SECTOR, used) = used; }),
         "reached twice"},
        {"a body that is a free sprite",
         edited(good, [](SaveImage& m) { poke(m, SI_BODY, 0, SPRITE_LIMIT - 1); }), "is a free sprite"},
        {"an animation of a wall beyond the walls",
         edited(good, [](SaveImage& m) { poke(m, SI_ANIM_TARGET, 0, (3 << 28) | 9000); }), "names nothing"},
        {"a door leaf that is not a loop",
         edited(good, [](SaveImage& m) { poke(m, SI_DOOR_WALLS, 1, savevalue(m, SI_DOOR_WALLS, 0)); }),
         "not a leaf"},
        {"a train car beyond the sectors",
         edited(good, [](SaveImage& m) { poke(m, SI_TRAIN_SECTORS, 0, 4000); }), "train 0's sector 0"},
        {"a player in no sector", edited(good, [](SaveImage& m) { poke(m, SI_SECTOR, 0, 4000); }),
         "player sector 0 is 4000"},
        {"reserved bytes used", edited(good, [](SaveImage& m) { poke(m, SI_RESERVED_27, 5, 1); }),
         "reserved"},
        {"a list of one that counts two", edited(good, [](SaveImage& m) { poke(m, SI_PLAYER_COUNT, 0, 2); }),
         "holds 1 players, the player count says 2"},
        {"a map name without an end",
         edited(good, [](SaveImage& m) { std::memset(m.bytes.data() + m.offset[SI_MAP_NAME], 'a', 80); }),
         "no end"},
        {"two players",
         edited(good,
                [](SaveImage& m) {
                    // The count and the link are changed together, so the list agrees with itself.
                    // That takes it past the check that a list holds as many players as it counts,
                    // to the comparison with the game in play.
                    poke(m, SI_PLAYER_COUNT, 0, 2);
                    poke(m, SI_CONNECT_NEXT, 0, 1);
                }),
         "Saved game not loaded: it was saved by a game of other players"},
        {"another map", outpost, "Saved game not loaded: it was saved on another map (outpost.map)"},
        {"another map's name",
         edited(
             good,
             [](SaveImage& m) { std::strcpy((char*)m.bytes.data() + m.offset[SI_MAP_NAME], "castle.map"); }),
         "another map (castle.map)"},
        {"other shade tables",
         edited(good, [](SaveImage& m) { poke(m, SI_NUM_SHADES, 0, savevalue(m, SI_NUM_SHADES, 0) + 1); }),
         "other shade tables"},
    };
    // Taken once before all the cases: each refusal must leave exactly this state, so damage by
    // one case would also show in those after it.
    const uint64 state = statehash(true);
    const int32 ticks = tick_count, clock = clockticks;
    for (const auto& c : cases) {
        // Cleared so that the message of the case before can't pass for this one's.
        net_message_length = 0;
        EXPECT_EQ(gameloadbytes(c.bytes.data(), (int64)c.bytes.size()), -1) << c.what;
        EXPECT_NE(message().find(c.says), std::string::npos) << c.what << ": " << message();
        // Looking backwards from position 0 can match at the very start alone, so this tests that
        // the message begins with these words.
        EXPECT_EQ(message().rfind("Saved game ", 0), 0u) << c.what << ": " << message();
        EXPECT_EQ(statehash(true), state) << c.what;
        EXPECT_EQ(tick_count, ticks) << c.what;
        EXPECT_EQ(clockticks, clock) << c.what;
    }
    // The undamaged save still loads after all the refusals, so the cases were refused for their
    // damage and not for something in the save they were made from.
    ASSERT_EQ(gameloadbytes(good.data(), (int64)good.size()), 0) << message();
}

// A byte flipped in the file's streams: refused with the game untouched, or, when the world it
// decodes to passes every check, a game that plays on.
TEST_F(SavedGame, AFlippedByteIsRefusedOrPlaysOn) {
    std::vector<uint8> good;
    savebuild(good);
    int refused = 0, played = 0;
    // Takes bytes 5, 58, 111 and so on, a sample spread over the whole file, because each accepted
    // one costs a thousand ticks of play.
    for (size_t at_byte = 5; at_byte < good.size(); at_byte += 53) {
        std::vector<uint8> bad = good;
        bad[at_byte] ^= 0xFF;
        // Hashed again in each round, since an accepted save changes the game in between.
        const uint64 state = statehash(true);
        if (gameloadbytes(bad.data(), (int64)bad.size()) < 0) {
            EXPECT_EQ(statehash(true), state) << "byte " << at_byte;
            refused++;
            continue;
        }
        // The changed world has passed the load's checks and must now survive being played. The
        // good save is loaded afterwards, so the next byte starts from a known game.
        saveplay(tick_count + 1000);
        played++;
        ASSERT_EQ(gameloadbytes(good.data(), (int64)good.size()), 0) << message();
    }
    // At least one refusal is required. How many play on depends on the bytes hit, so that number
    // is printed and not tested.
    EXPECT_GT(refused, 0);
    std::printf("%d flipped bytes refused, %d played on\n", refused, played);
}

TEST_F(SavedGame, AFailedWriteLeavesTheOldSaveAndSaysSo) {
    ASSERT_EQ(gamesave(), 0) << message();
    const std::vector<uint8> old = readfile(SAVE_FILE);
    ASSERT_FALSE(old.empty());
    // Moves the game on, so a save written now would differ from the old one and an overwritten
    // slot would be noticed.
    saveplay(at + 50);
    // A directory under the temporary name makes creating that file fail, before the slot itself
    // is touched.
    std::filesystem::create_directory(SAVE_TEMP_FILE);
    EXPECT_EQ(gamesave(), -1);
    EXPECT_EQ(message(), "Game not saved: cannot create save0000.tmp.");
    EXPECT_EQ(readfile(SAVE_FILE), old);
    std::filesystem::remove(SAVE_TEMP_FILE);

    // A slot that cannot be replaced keeps what it is, and no temporary file stays behind.
    std::filesystem::remove(SAVE_FILE);
    // A filled directory in the slot's place can't be replaced by a file. Here the temporary file
    // can be written, and it is the last step that fails.
    std::filesystem::create_directories(std::string(SAVE_FILE) + "/inside");
    EXPECT_EQ(gamesave(), -1);
    EXPECT_EQ(message(), "Game not saved: cannot replace save0000.gam.");
    EXPECT_TRUE(std::filesystem::is_directory(SAVE_FILE));
    EXPECT_FALSE(std::filesystem::exists(SAVE_TEMP_FILE));
    std::filesystem::remove_all(SAVE_FILE);

    // The second save replaces the first.
    ASSERT_EQ(gamesave(), 0);
    EXPECT_NE(readfile(SAVE_FILE), old);
}

TEST_F(SavedGame, ANetworkGameRefusesBothKeysAndNoSaveLoadsNothing) {
    const uint64 state = statehash(true);
    // The setup has emptied the slot, so there is no file to load: the call fails without a
    // message and leaves the game alone.
    EXPECT_EQ(gameload(), -1);
    EXPECT_EQ(message(), "") << "nothing to load shows nothing";
    EXPECT_EQ(statehash(true), state);
    multiplayer = 1;
    EXPECT_EQ(gamesave(), -1);
    EXPECT_EQ(message(), "Game not saved: saving is not possible in a network game.");
    // The refusal comes before any file is made.
    EXPECT_FALSE(std::filesystem::exists(SAVE_FILE));
    multiplayer = 0;
    // A real save is put in the slot first, so the refusal that follows is due to the network game
    // and not to a missing file.
    ASSERT_EQ(gamesave(), 0);
    multiplayer = 1;
    EXPECT_EQ(gameload(), -1);
    EXPECT_EQ(message(), "Game not loaded: loading is not possible in a network game.");
    // Back to the value it had when the first hash was taken, so the hashes compare like with
    // like.
    multiplayer = 0;
    EXPECT_EQ(statehash(true), state);
}

} // namespace
