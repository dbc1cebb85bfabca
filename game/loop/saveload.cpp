// Writing the saved game through a temporary file, reading it whole, and the messages both
// show. A network game refuses both: one machine alone changing its world would break the
// lock step.
#include "game/loop/saveload.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "engine/resource/file.h"
#include "engine/resource/lzw.h"
#include "game/netgame/netgame.h"
#include "game/start/gamemain.h"

namespace {

void show(const char* text) {
    const int32 n = (int32)std::strlen(text);
    netshowmessage(text, n, 360 + 16 * n);
}

void refusal(const char* what, const char* reason) {
    char line[256]; // the message line shows its first CHAT_TEXT_LIMIT characters
    std::snprintf(line, sizeof(line), "%s: %s.", what, reason);
    show(line);
    osdprint("%s\n", line);
}

// Writes the bytes to the temporary file and puts it in the slot's place; null, or why not.
const char* writeslot(const std::vector<uint8>& bytes) {
    std::FILE* f = std::fopen(SAVE_TEMP_FILE, "wb");
    if (!f) return "cannot create save0000.tmp";
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    if (std::fclose(f) != 0 || !written || !flushed) {
        std::remove(SAVE_TEMP_FILE);
        return "writing save0000.tmp failed";
    }
    if (std::rename(SAVE_TEMP_FILE, SAVE_FILE) == 0) return nullptr;
    // Where renaming does not replace a file, the old one goes first: the new one is whole by now.
    if (std::remove(SAVE_FILE) == 0 && std::rename(SAVE_TEMP_FILE, SAVE_FILE) == 0) return nullptr;
    std::remove(SAVE_TEMP_FILE);
    return "cannot replace save0000.gam";
}

} // namespace

void savebuild(std::vector<uint8>& out) {
    out.clear();
    statelocalgather();
    std::vector<uint8> records;
    for (int i = 1; i <= STATE_ITEMS; i++) {
        const StateBlock& b = state_blocks[i];
        const int32 n = statecount(i);
        records.resize((size_t)b.size * (size_t)(n > 0 ? n : 1));
        stategather(i, n, records.data());
        lzwappendblocks(records.data(), b.size, n, out);
    }
}

int gamesave() {
    if (multiplayer) {
        refusal("Game not saved", "saving is not possible in a network game");
        return -1;
    }
    std::vector<uint8> bytes;
    savebuild(bytes);
    if (const char* why = writeslot(bytes)) {
        refusal("Game not saved", why);
        return -1;
    }
    show("Game saved.");
    return 0;
}

int gameloadbytes(const uint8* bytes, int64 length) {
    SaveImage img;
    SaveFault fault{};
    if (saveread(bytes, length, img, fault) < 0 || savematches(img, fault) < 0) {
        refusal(fault.damaged ? "Saved game is damaged" : "Saved game not loaded", fault.text);
        return -1;
    }
    saveapply(img);
    show("Game loaded.");
    return 0;
}

int gameload() {
    if (multiplayer) {
        refusal("Game not loaded", "loading is not possible in a network game");
        return -1;
    }
    const int h = fileopen(SAVE_FILE, 0);
    if (h < 0) return -1;
    const int n = filesize(h);
    if (n < 0 || n > SAVE_FILE_LIMIT) {
        fileclose(h);
        refusal("Saved game is damaged", "the file is larger than any saved game");
        return -1;
    }
    std::vector<uint8> bytes((size_t)n);
    const int got = n > 0 ? fileread(h, bytes.data(), n) : 0;
    fileclose(h);
    if (got != n) {
        refusal("Saved game not loaded", "save0000.gam could not be read whole");
        return -1;
    }
    return gameloadbytes(bytes.data(), n);
}
