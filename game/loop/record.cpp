// The game's recording, playback, the world hash and the headless scripted run.
#include "game/loop/record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/geometry/geometry.h"
#include "engine/resource/file.h"
#include "game/start/gamemain.h"
#include "game/loop/loop.h"
#include "game/loop/saveload.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/start/mapprepare.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

// Input packets go round a loop here: each tick's packets are stored per player in connection-list
// order, written to a file, read back as a script, or fed into the game again. Playback and the
// scripted run share one path: they fill latest_input for the listed players, call fifopush to
// queue it, then let tickadvance consume it. Playback is paced by the clock and draws, while the
// scripted run goes as fast as ticks are ready and ends in the hash. Both rely on the players and
// clocks having been set up beforehand.
uint8 record_enabled = 1;
int32 recorded_ticks;
// The second index is a place in the connection list, not a player number, so recording and replay
// must walk the list in the same order.
InputPacket record_buffer[RECORD_LIMIT + 1][RECORD_PLAYERS];

void recordtick() {
    // A full record keeps its beginning and drops later ticks, since a replay can only start from
    // the start of the map.
    if (recorded_ticks >= RECORD_LIMIT) return;
    int k = 0;
    for (int32 p = connect_head; p >= 0 && k < RECORD_PLAYERS; p = connect_next[p])
        record_buffer[recorded_ticks][k++] = current_input[p];
    recorded_ticks++;
}

namespace {

// Back to the start of the map with fresh players, where the recording began.
void playbackrestart() {
    mapprepare(map_name);
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) playerinit(p);
    clockticks = 0;
}

} // namespace

void gameplayback() {
    // The packets now come from the record, so live sampling goes off, and recording too, as the
    // record must not grow while position walks through it.
    sampling_enabled = 0;
    record_enabled = 0;
    // The record holds the game from the start of the map: replaying it onto the world as it is
    // now would show a different game, so playback starts from the map as well.
    playbackrestart();
    int32 position = 0;
    while (!key_down[KEY_ESCAPE]) {
        // A quit request is turned into an Escape press, which gives the loop a single way out.
        if (pumpevents() && quit_requested) {
            key_down[KEY_ESCAPE] = 1;
            quit_requested = 0;
        }
        // A tick is due once the timer is 3 units ahead of the game clock. With game_clock 300 and
        // clockticks 307, two ticks run (to 303 and 306) and the third waits for 309. An empty
        // record runs none, or it would restart the map endlessly.
        while (recorded_ticks > 0 && (int64)clockticks >= (int64)game_clock + 3) {
            if (position >= recorded_ticks) {
                playbackrestart();
                position = 0;
            }
            int k = 0;
            // Listed players beyond the recorded two get an empty packet, so no stale input of
            // theirs is queued.
            for (int32 p = connect_head; p >= 0; p = connect_next[p])
                latest_input[p] = k < RECORD_PLAYERS ? record_buffer[position][k++] : InputPacket{};
            fifopush();
            tickadvance();
            position++;
        }
        const uint8 cycle = key_bindings[KEY_VIEWCYCLE], mode = key_bindings[KEY_2DMODE];
        if (key_down[cycle]) {
            // Clearing the key makes one press count once, however many frames it is held before
            // release is seen.
            key_down[cycle] = 0;
            view_player = connect_next[view_player] >= 0 ? connect_next[view_player] : connect_head;
        }
        if (key_down[mode]) {
            key_down[mode] = 0;
            Player& v = players[view_player];
            // Cycles 1, 2, 3 and back to 1: 3 % 3 + 1 is 1.
            v.view_mode = (uint8)(v.view_mode % 3 + 1);
        }
        drawframe(view_player, framefraction());
    }
    // The playback ends the program; nothing to report.
    gameshutdown();
    fatalerror("");
}

namespace {

// Byte by byte, lowest first, so the file is the same whatever the machine's byte order.
void put32(std::FILE* f, uint32 v) {
    const uint8 b[4] = {(uint8)v, (uint8)(v >> 8), (uint8)(v >> 16), (uint8)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

} // namespace

int recordsave(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    std::fwrite("KREC", 1, 4, f);
    const uint16 n = (uint16)std::min<int32>(player_count, RECORD_PLAYERS);
    const uint8 nb[2] = {(uint8)n, (uint8)(n >> 8)};
    std::fwrite(nb, 1, 2, f);
    put32(f, (uint32)recorded_ticks);
    // Only the first n columns of a row are written: 100 ticks of one player take 600 bytes after
    // the 10-byte header.
    for (int32 t = 0; t < recorded_ticks; t++) std::fwrite(record_buffer[t], sizeof(InputPacket), n, f);
    return std::fclose(f) == 0 ? 0 : -1;
}

uint64 worldhash() {
    return statehash(false);
}

// The content, not the name, picks the format: the KREC mark, else raw packets if control bytes
// occur, else text. On success the caller owns *out and releases it with std::free.
int scriptload(const char* path, InputPacket** out, int32* count) {
    constexpr size_t SCRIPT_LIMIT = 1u << 20;
    *out = nullptr;
    *count = 0;
    // On disk, else in the game's data (the shipped recordings).
    const int f = fileopen(path, 0);
    if (f < 0) {
        std::printf("Cannot open the input script %s\n", path);
        return -1;
    }
    const int size = filesize(f);
    // The largest accepted file is a two-player recording of SCRIPT_LIMIT ticks: 12 bytes a tick
    // plus the 10-byte header.
    if (size < 0 || (size_t)size > SCRIPT_LIMIT * 12 + 10) {
        fileclose(f);
        std::printf("%s: longer than any script the game reads\n", path);
        return -1;
    }
    std::vector<uint8> bytes((size_t)size);
    // An empty file needs no read and ends up as a text script of zero packets, which is valid.
    const bool whole = size == 0 || fileread(f, bytes.data(), size) == size;
    fileclose(f);
    if (!whole) {
        std::printf("Cannot read the input script %s\n", path);
        return -1;
    }
    std::vector<InputPacket> packets;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "KREC", 4) == 0) {
        const uint32 players_n = bytes[4] | (uint32)bytes[5] << 8;
        const uint32 ticks =
            bytes[6] | (uint32)bytes[7] << 8 | (uint32)bytes[8] << 16 | (uint32)bytes[9] << 24;
        // The header may not promise more ticks than the bytes hold: a 34-byte file of two players
        // has room for (34 - 10) / 12 = 2.
        if (players_n < 1 || players_n > RECORD_PLAYERS || (bytes.size() - 10) / (6 * players_n) < ticks) {
            std::printf("%s: a damaged recording\n", path);
            return -1;
        }
        for (uint32 t = 0; t < ticks; t++) {
            InputPacket p;
            // The stride covers all recorded players but only the first one's packet is taken, as
            // a script drives one player.
            std::memcpy(&p, bytes.data() + 10 + (size_t)t * 6 * players_n, 6);
            p.spare = 0;
            packets.push_back(p);
        }
    } else {
        bool text = true;
        for (uint8 c : bytes)
            if (c == 0 || (c < 32 && c != '\n' && c != '\r' && c != '\t')) text = false;
        if (!text) {
            if (bytes.size() % 6) {
                std::printf("%s: not a whole number of 6-byte packets\n", path);
                return -1;
            }
            for (size_t i = 0; i + 6 <= bytes.size(); i += 6) {
                InputPacket p;
                std::memcpy(&p, bytes.data() + i, 6);
                p.spare = 0;
                packets.push_back(p);
            }
        } else {
            // The added zero ends the text for strchr and strlen, and stops the line loop.
            bytes.push_back(0);
            const char* s = (const char*)bytes.data();
            int line = 0;
            while (*s) {
                line++;
                const char* eol = std::strchr(s, '\n');
                std::string l(s, eol ? eol - s : std::strlen(s));
                s = eol ? eol + 1 : s + l.size();
                if (size_t hash = l.find('#'); hash != std::string::npos) l.resize(hash);
                // The fifth number, the repeat count, is 1 when the line leaves it out.
                long v[5] = {0, 0, 0, 0, 1};
                int got = 0;
                const char* q = l.c_str();
                char* end;
                while (got < 5) {
                    while (*q == ' ' || *q == '\t' || *q == '\r') q++;
                    if (!*q) break;
                    // Base 0 also takes hexadecimal and octal: 0x10 is 16 and 010 is 8.
                    v[got] = std::strtol(q, &end, 0);
                    if (end == q) break;
                    q = end, got++;
                }
                while (*q == ' ' || *q == '\t' || *q == '\r') q++;
                if (got == 0 && !*q) continue;
                // "127 0 0 1 30" becomes 30 equal packets. The repeat count is range-checked
                // before it is converted to size_t, so a negative one cannot turn into a huge
                // length.
                if (got < 4 || *q || v[0] < -128 || v[0] > 127 || v[1] < -128 || v[1] > 127 || v[2] < -128 ||
                    v[2] > 127 || v[3] < 0 || v[3] > 65535 || v[4] < 0 || v[4] > 1000000 ||
                    packets.size() + (size_t)v[4] > SCRIPT_LIMIT) {
                    std::printf("%s:%d: expected \"fwd side turn buttons [ticks]\"\n", path, line);
                    return -1;
                }
                const InputPacket p{(int8)v[0], (int8)v[1], (int8)v[2], 0, (uint16)v[3]};
                packets.insert(packets.end(), (size_t)v[4], p);
            }
        }
    }
    *count = (int32)packets.size();
    *out = (InputPacket*)std::malloc(sizeof(InputPacket) * std::max<size_t>(packets.size(), 1));
    if (!*out) return -1;
    if (!packets.empty()) std::memcpy(*out, packets.data(), sizeof(InputPacket) * packets.size());
    return 0;
}

uint64 scriptedrun(const InputPacket* script, int32 count, int32 ticks, int32 save_at, int32 load_at) {
    // Each happens once, even though a load can move tick_count back over the same ticks. With a
    // save at 100 and a load at 500, the run returns to 100 and then passes 500 without loading
    // again.
    bool saved = false, loaded = false;
    for (;;) {
        // Saving comes before loading, so equal ticks load the game just saved.
        if (!saved && tick_count == save_at) {
            saved = true;
            gamesave();
            std::printf("tick %d: %s\n", tick_count, net_message);
        }
        if (!loaded && tick_count == load_at) {
            loaded = true;
            const int32 at = tick_count;
            // Emptied first, so that a length of 0 after a failed load means it left no message.
            net_message_length = 0;
            if (gameload() < 0 && net_message_length == 0)
                std::printf("tick %d: no saved game\n", at);
            else
                std::printf("tick %d: %s (now at tick %d)\n", at, net_message, tick_count);
            // The tick may have changed, so the save and end tests are made again before any input
            // is queued.
            continue;
        }
        if (tick_count >= ticks) break;
        const int32 t = tick_count;
        for (int32 p = connect_head; p >= 0; p = connect_next[p]) latest_input[p] = InputPacket{};
        latest_input[my_player] = t >= 0 && t < count ? script[t] : InputPacket{};
        fifopush();
        while (tickready()) tickadvance();
    }
    return worldhash();
}
