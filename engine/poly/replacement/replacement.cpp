// The replacement registry: per-tile lists of (palette, image, skybox) records and the tint
// table, set up on first use.
#include "engine/poly/replacement/replacement.h"

#include <unordered_set>

// Each tile heads a linked list with at most one record per palette. The setters find or create
// that record and fill in its image or its skybox, and lookups walk the same list. Setters prepare
// the registry on first use; a lookup before that returns null.
ReplacementRecord* replacement_heads[TILE_LIMIT];
TintEntry tints[256];

namespace {

bool ready;
// Not rewound by a reset, so a record made afterwards does not repeat the serial of a freed one.
uint32 next_serial = 1;
std::unordered_set<std::string> reported;
int32 records; // records in the lists, so that a reset of an empty registry is quick

void replacementsready() {
    if (!ready) replacementsreset();
}

bool inrange(int32 tile, int32 palette) {
    return tile >= 0 && tile < TILE_LIMIT && palette >= 0 && palette < 256;
}

// Callers check the range first, as tile indexes the array directly. A new record starts zeroed,
// so lookups pass over it until a name is filled in.
ReplacementRecord* record(int32 tile, int32 palette) {
    for (ReplacementRecord* r = replacement_heads[tile]; r; r = r->next)
        if (r->palette == palette) return r;
    ReplacementRecord* r = new ReplacementRecord{};
    records++;
    r->palette = (uint8)palette;
    r->next = replacement_heads[tile];
    replacement_heads[tile] = r;
    return r;
}

} // namespace

void replacementsinit() {
    replacementsready();
}

int replacementset(int32 tile, int32 palette, const char* file) {
    replacementsready();
    if (!inrange(tile, palette) || !file || !*file) return -1;
    ReplacementRecord* r = record(tile, palette);
    r->file = file;
    r->failed = 0;
    r->serial = next_serial++;
    return 0;
}

int skyboxset(int32 tile, int32 palette, const char* const faces[6]) {
    replacementsready();
    if (!inrange(tile, palette)) return -1;
    // All six names are checked before the record is touched, so a refusal leaves no half-changed
    // skybox.
    for (int i = 0; i < 6; i++)
        if (!faces[i] || !*faces[i]) return -1;
    ReplacementRecord* r = record(tile, palette);
    for (int i = 0; i < 6; i++) r->faces[i] = faces[i];
    r->skybox = true;
    r->skybox_failed = 0;
    r->serial = next_serial++;
    return 0;
}

void tintset(int32 palette, int32 red, int32 green, int32 blue, int32 effects) {
    replacementsready();
    if (palette < 0 || palette >= 256) return;
    auto channel = [](int32 v) { return (uint8)(v < 0 ? 0 : v > 255 ? 255 : v); };
    tints[palette] = {channel(red), channel(green), channel(blue), (uint8)(effects & 3)};
}

ReplacementRecord* replacementfind(int32 tile, int32 palette, int face) {
    if (!ready || tile < 0 || tile >= TILE_LIMIT) return nullptr;
    auto usable = [face](const ReplacementRecord* r) {
        if (face == 0) return !r->failed && !r->file.empty();
        return r->skybox && !r->skybox_failed;
    };
    for (ReplacementRecord* r = replacement_heads[tile]; r; r = r->next)
        if (r->palette == palette && usable(r)) return r;
    // An exact record that has failed or lacks the wanted kind also falls back to palette 0.
    if (palette != 0)
        for (ReplacementRecord* r = replacement_heads[tile]; r; r = r->next)
            if (r->palette == 0 && usable(r)) return r;
    return nullptr;
}

bool replacementreportonce(const std::string& file) {
    return reported.insert(file).second;
}

// Pointers obtained from replacementfind dangle after this.
void replacementsreset() {
    ready = true;
    reported.clear();
    for (TintEntry& t : tints) t = {255, 255, 255, 0};
    if (!records) return;
    records = 0;
    // Taken by reference, so that freeing a list also leaves its array slot null.
    for (ReplacementRecord*& head : replacement_heads) {
        while (head) {
            ReplacementRecord* next = head->next;
            delete head;
            head = next;
        }
    }
}
