// The map-hack reader: `sprite N` picks a sprite, then `angleoff`, `notmd` and `nomdanim`
// change its SpriteExtra record; anything else is skipped.
#include "engine/script/maphack.h"

#include <string>

#include "engine/script/scriptlog.h"
#include "engine/world/world.h"

namespace {

// Reads a script of per-sprite settings into the sprite_extra records. `sprite` chooses the
// record, and the words after it change that record until another `sprite` comes. maphacksload
// only opens the file; maphacksloadsource does the parsing and closes the script it was given.
enum { H_SPRITE, H_ANGLEOFF, H_NOTMD, H_NOMDANIM };
const TokenKeyword WORDS[] = {
    {"sprite", H_SPRITE},     {"angleoff", H_ANGLEOFF},  {"angoff", H_ANGLEOFF},
    {"notmd", H_NOTMD},       {"notmd2", H_NOTMD},       {"notmd3", H_NOTMD},
    {"nomdanim", H_NOMDANIM}, {"nomd2anim", H_NOMDANIM}, {"nomd3anim", H_NOMDANIM},
};

} // namespace

int maphacksloadsource(TokenSource* t) {
    // Old records go first, so nothing from an earlier script survives; when maphacksload cannot
    // open its file, this is not reached and they stay.
    spriteextraclear();
    const char* file = t->file_name.c_str();
    int32 current = -1;
    for (;;) {
        const int code = tokkeyword(t, WORDS, (int)(sizeof WORDS / sizeof WORDS[0]));
        // Other negative codes match no case below, which is how unknown words are skipped.
        if (code == -2) break;
        const int32 line = toklastline(t);
        int32 v;
        switch (code) {
        case H_SPRITE:
            if (tokint(t, &v)) break;
            if (v < 0 || v >= SPRITE_LIMIT) {
                scriptprintf("Sprite number out of range 0-%d on line %s:%d\n", SPRITE_LIMIT - 1, file, line);
                // Drops the earlier sprite, so the directives that follow are reported and do not
                // change the wrong record.
                current = -1;
            } else {
                current = v;
            }
            break;
        case H_ANGLEOFF:
            // The number is read before the sprite is checked, so it is consumed even when the
            // directive is ignored. Only its low 16 bits are kept: 65535 is stored as -1.
            if (tokint(t, &v)) break;
            if (current < 0)
                scriptprintf(
                    "Ignoring angle offset directive because of absent/invalid sprite number on line %s:%d\n",
                    file, line);
            else
                sprite_extra[current].angle_offset = (int16)(uint16)(uint32)v;
            break;
        case H_NOTMD:
            if (current < 0)
                scriptprintf(
                    "Ignoring not-MD2/MD3 directive because of absent/invalid sprite number on line %s:%d\n",
                    file, line);
            else
                sprite_extra[current].extra_flags |= 1;
            break;
        case H_NOMDANIM:
            if (current < 0)
                scriptprintf(
                    "Ignoring no-MD2/MD3-anim directive because of absent/invalid sprite number on line "
                    "%s:%d\n",
                    file, line);
            else
                sprite_extra[current].extra_flags |= 2;
            break;
        }
    }
    // The file pointer refers to the name held by t, so no message may use it after this.
    tokclose(t);
    return 0;
}

int maphacksload(const char* name) {
    TokenSource* t = tokopen(name);
    if (!t) return -1;
    return maphacksloadsource(t);
}
