// World tables and the sprite list operations that thread through the sprite table.
#include "engine/world/world.h"

#include <cstring>

// The records are packed, but every field sits at an offset aligned to its size; aligned
// tables keep each field naturally aligned in memory.
alignas(16) Sector sectors[SECTOR_LIMIT];
alignas(16) Wall walls[WALL_LIMIT];
alignas(16) Sprite sprites[SPRITE_LIMIT];
SpriteExtra sprite_extra[SPRITEEXTRA_LIMIT];

int16 num_sectors;
int16 num_walls;

int16 sector_sprite_head[SECTOR_LIMIT + 1];
int16 status_sprite_head[STATUS_LIMIT + 1];
int16 prev_in_sector[SPRITE_LIMIT], next_in_sector[SPRITE_LIMIT];
int16 prev_in_status[SPRITE_LIMIT], next_in_status[SPRITE_LIMIT];

uint8 sector_seen[(SECTOR_LIMIT + 7) >> 3];
uint8 wall_seen[(WALL_LIMIT + 7) >> 3];
uint8 sprite_seen[(SPRITE_LIMIT + 7) >> 3];

namespace {

// Slots below this may differ from the reset state: raised by every link or field the list
// operations write, and by spritelistswritten. The tables start zeroed, so all of them at first.
int touched_slots = SPRITE_LIMIT;

void touch(int s) {
    if (s >= touched_slots) touched_slots = s + 1;
}

// One side of the lists: heads (the last entry is the free list), links and the
// sprite field that names the list.
struct ListSide {
    int16* head;
    int16* prev;
    int16* next;
    int limit;
    int16 Sprite::*field;
};

const ListSide SECTOR_SIDE = {sector_sprite_head, prev_in_sector, next_in_sector, SECTOR_LIMIT,
                              &Sprite::sector};
const ListSide STATUS_SIDE = {status_sprite_head, prev_in_status, next_in_status, STATUS_LIMIT,
                              &Sprite::status};

// Every list empty and every sprite free, the free list running 0, 1, 2, ... Slots at or
// above `slots` already hold exactly that.
void listreset(const ListSide& side, int slots) {
    std::memset(side.head, 0xFF, sizeof(int16) * (size_t)side.limit); // all -1
    side.head[side.limit] = 0;
    for (int i = 0; i < slots; i++) {
        side.prev[i] = (int16)(i - 1);
        side.next[i] = (int16)(i + 1);
        sprites[i].*side.field = (int16)side.limit;
    }
    side.next[SPRITE_LIMIT - 1] = -1;
}

int listinsert(const ListSide& side, int list) {
    if (list < 0 || list >= side.limit) return -1;
    int s = side.head[side.limit];
    if (s < 0) return -1;
    touch(s);
    side.head[side.limit] = side.next[s];
    if (side.next[s] >= 0) side.prev[side.next[s]] = -1, touch(side.next[s]);
    int old = side.head[list];
    side.prev[s] = -1;
    side.next[s] = (int16)old;
    if (old >= 0) side.prev[old] = (int16)s;
    side.head[list] = (int16)s;
    sprites[s].*side.field = (int16)list;
    return s;
}

int listremove(const ListSide& side, int s) {
    if (s < 0 || s >= SPRITE_LIMIT) return -1;
    int list = sprites[s].*side.field;
    if (list == side.limit) return -1;
    if (list < 0 || list > side.limit) return -1; // a corrupt field never indexes the heads
    touch(s);
    if (side.head[list] == s) side.head[list] = side.next[s];
    if (side.prev[s] >= 0) side.next[side.prev[s]] = side.next[s];
    if (side.next[s] >= 0) side.prev[side.next[s]] = side.prev[s], touch(side.next[s]);
    int freehead = side.head[side.limit];
    if (freehead >= 0) side.prev[freehead] = (int16)s, touch(freehead);
    side.prev[s] = -1;
    side.next[s] = (int16)freehead;
    side.head[side.limit] = (int16)s;
    sprites[s].*side.field = (int16)side.limit;
    return 0;
}

int listmove(const ListSide& side, int s, int list) {
    if (list < 0 || list >= side.limit) return -1;
    if (s < 0 || s >= SPRITE_LIMIT) return -1;
    if (sprites[s].*side.field == list) return 0;
    if (sprites[s].*side.field == side.limit) return -1;
    if (listremove(side, s) < 0) return -1;
    listinsert(side, list);
    return 0;
}

} // namespace

int sectorlistinsert(int list) {
    return listinsert(SECTOR_SIDE, list);
}
int statuslistinsert(int list) {
    return listinsert(STATUS_SIDE, list);
}
int sectorlistremove(int s) {
    return listremove(SECTOR_SIDE, s);
}
int statuslistremove(int s) {
    return listremove(STATUS_SIDE, s);
}

void spritelistsreset() {
    listreset(SECTOR_SIDE, touched_slots);
    listreset(STATUS_SIDE, touched_slots);
    touched_slots = 0;
}

void spritelistswritten(int count) {
    if (count > 0) touch(count < SPRITE_LIMIT ? count - 1 : SPRITE_LIMIT - 1);
}

int spriteadd(int sector, int status) {
    // Refuse before touching either side so the two free lists stay in step.
    if (sector < 0 || sector >= SECTOR_LIMIT || status < 0 || status >= STATUS_LIMIT) return -1;
    statuslistinsert(status);
    return sectorlistinsert(sector);
}

int spriteremove(int s) {
    statuslistremove(s);
    return sectorlistremove(s);
}

int spritesetsector(int s, int sector) {
    return listmove(SECTOR_SIDE, s, sector);
}
int spritesetstatus(int s, int status) {
    return listmove(STATUS_SIDE, s, status);
}

void spriteextraclear() {
    std::memset(sprite_extra, 0, sizeof(sprite_extra));
}
