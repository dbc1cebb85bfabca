// The model directives of the definitions file: frame assignment, animations, skin numbering,
// and the `model` block with its frame, anim, skin and hud blocks.
#include <cmath>

#include "engine/poly/model/model.h"
#include "engine/script/defsstate.h"
#include "engine/script/scriptlog.h"

namespace {

// Turns frame, animation, skin and hud definitions into calls on the model registry, for the model
// current in DefsState. The one-line directives and the inner blocks of `model` meet in
// defsframes, defsanim and defsskin, so both forms follow the same rules; hud settings exist only
// as a block. A model must have been loaded through defsmodelstart before any of this takes
// effect. Skin numbers are not written in the script but follow from the order of skins and
// frames, which defsframes and defsskin track together in the state.
enum { M_SCALE, M_SHADE, M_ZADD, M_FRAME, M_ANIM, M_SKIN, M_HUD };
const TokenKeyword MODEL_WORDS[] = {
    {"scale", M_SCALE}, {"shade", M_SHADE}, {"zadd", M_ZADD}, {"frame", M_FRAME},
    {"anim", M_ANIM},   {"skin", M_SKIN},   {"hud", M_HUD},
};

enum { F_NAME, F_TILE, F_TILE0, F_TILE1 };
const TokenKeyword FRAME_WORDS[] = {
    {"frame", F_NAME}, {"name", F_NAME}, {"tile", F_TILE}, {"tile0", F_TILE0}, {"tile1", F_TILE1}};

enum { A_FRAME0, A_FRAME1, A_FPS, A_FLAGS };
const TokenKeyword ANIM_WORDS[] = {
    {"frame0", A_FRAME0}, {"frame1", A_FRAME1}, {"fps", A_FPS}, {"flags", A_FLAGS}};

enum { S_PAL, S_FILE };
const TokenKeyword SKIN_WORDS[] = {{"pal", S_PAL}, {"file", S_FILE}};

// H_XADD to H_ANGADD must stay adjacent and in this order: hudblock uses code - H_XADD as its
// index into add, so H_ANGADD lands on 3.
enum { H_TILE, H_TILE0, H_TILE1, H_XADD, H_YADD, H_ZADD, H_ANGADD, H_HIDE, H_NOBOB, H_FLIPPED, H_NODEPTH };
const TokenKeyword HUD_WORDS[] = {
    {"tile", H_TILE},   {"tile0", H_TILE0},     {"tile1", H_TILE1},     {"xadd", H_XADD},
    {"yadd", H_YADD},   {"zadd", H_ZADD},       {"angadd", H_ANGADD},   {"hide", H_HIDE},
    {"nobob", H_NOBOB}, {"flipped", H_FLIPPED}, {"nodepth", H_NODEPTH},
};

template <typename T, int N> constexpr int count(const T (&)[N]) {
    return N;
}

// Leaves *first <= *last, which the loops over tiles rely on; with the ends the other way round
// they would not run at all.
void backwards(const TokenSource* t, int32 line, int32* first, int32* last) {
    if (*first <= *last) return;
    scriptprintf("Warning: backwards tile range on line %s:%d\n", defsname(t), line);
    const int32 k = *first;
    *first = *last;
    *last = k;
}

void frameblock(DefsState* st, TokenSource* t, int32 line) {
    const char* name = nullptr;
    int32 first = 0, last = 0;
    // Tile 0 is a valid number, so separate flags record what was given. `tile 5` sets both ends,
    // and a `tile1 8` after it widens the range to 5..8.
    bool has_first = false, has_last = false;
    defsblock(t, FRAME_WORDS, count(FRAME_WORDS), [&](int code, int32) {
        int32 v;
        switch (code) {
        case F_NAME: tokstring(t, &name); break;
        case F_TILE:
            if (tokint(t, &v) == 0) first = last = v, has_first = has_last = true;
            break;
        case F_TILE0:
            if (tokint(t, &v) == 0) first = v, has_first = true;
            break;
        case F_TILE1:
            if (tokint(t, &v) == 0) last = v, has_last = true;
            break;
        }
    });
    if (!has_first) {
        scriptprintf("Error: missing 'first tile number' for frame definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    if (!has_last) {
        scriptprintf("Error: missing 'last tile number' for frame definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    defsframes(st, t, line, name, first, last);
}

void animblock(DefsState* st, TokenSource* t, int32 line) {
    const char* first = nullptr;
    const char* last = nullptr;
    // Speed and flags may be left out, but both frame names are required. The model needs no check
    // here, as this runs only inside the block of a model that loaded.
    double fps = 1.0;
    int32 flags = 0;
    defsblock(t, ANIM_WORDS, count(ANIM_WORDS), [&](int code, int32) {
        double f;
        int32 v;
        switch (code) {
        case A_FRAME0: tokstring(t, &first); break;
        case A_FRAME1: tokstring(t, &last); break;
        case A_FPS:
            if (tokreal(t, &f) == 0) fps = f;
            break;
        case A_FLAGS:
            if (tokint(t, &v) == 0) flags = v;
            break;
        }
    });
    if (!first) {
        scriptprintf("Error: missing 'start frame' for anim definition near line %s:%d\n", defsname(t), line);
        return;
    }
    if (!last) {
        scriptprintf("Error: missing 'end frame' for anim definition near line %s:%d\n", defsname(t), line);
        return;
    }
    defsanim(st, t, line, first, last, fps, flags);
}

void skinblock(DefsState* st, TokenSource* t, int32 line) {
    const char* file = nullptr;
    int32 palette = 0;
    defsblock(t, SKIN_WORDS, count(SKIN_WORDS), [&](int code, int32) {
        int32 v;
        if (code == S_PAL && toksymbol(t, &v) == 0) palette = v;
        if (code == S_FILE) tokstring(t, &file);
    });
    // Stops before defsskin, so a block without a file does not use up a skin number.
    if (!file) {
        scriptprintf("Error: missing 'skin filename' for skin definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    defsskin(st, t, line, palette, file);
}

void hudblock(DefsState* st, TokenSource* t, int32 line) {
    int32 first = 0, last = 0, flags = 0;
    bool has_first = false, has_last = false;
    double add[4] = {0, 0, 0, 0}; // x, y, z, angle
    defsblock(t, HUD_WORDS, count(HUD_WORDS), [&](int code, int32) {
        int32 v;
        double f;
        switch (code) {
        case H_TILE:
            if (tokint(t, &v) == 0) first = last = v, has_first = has_last = true;
            break;
        case H_TILE0:
            if (tokint(t, &v) == 0) first = v, has_first = true;
            break;
        case H_TILE1:
            if (tokint(t, &v) == 0) last = v, has_last = true;
            break;
        case H_XADD:
        case H_YADD:
        case H_ZADD:
        case H_ANGADD:
            if (tokreal(t, &f) == 0) add[code - H_XADD] = f;
            break;
        // These words take no argument; they add up in flags, so their order and repetition do not
        // matter.
        case H_HIDE: flags |= HUD_HIDE; break;
        case H_NOBOB: flags |= HUD_NOBOB; break;
        case H_FLIPPED: flags |= HUD_FLIPPED; break;
        case H_NODEPTH: flags |= HUD_NODEPTH; break;
        }
    });
    if (!has_first) {
        scriptprintf("Error: missing 'first tile number' for hud definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    if (!has_last) {
        scriptprintf("Error: missing 'last tile number' for hud definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    backwards(t, line, &first, &last);
    // Whole turns do not matter, and what is left fits any integer.
    const int32 angle = (int32)std::fmod(add[3], 2048.0);
    // The counter is 64 bits wide because last may be INT32_MAX, where an int32 counter would
    // overflow before the loop could end. The first refused tile ends the loop with a single
    // message, and tiles set before it stay set.
    for (int64 tile = first; tile <= last; tile++)
        if (modelsethud(st->model, (int32)tile, (float)add[0], (float)add[1], (float)add[2], angle, flags) ==
            -2) {
            scriptprintf("Invalid tile number on line %s:%d\n", defsname(t), line);
            break;
        }
}

} // namespace

// Skin numbers belong to one model, so counting starts again at 0 with each new one.
void defsmodelstart(DefsState* st, int32 model) {
    st->model = model;
    st->skin = st->last_skin = st->frames_since_skin = 0;
}

void defsframes(DefsState* st, const TokenSource* t, int32 line, const char* frame, int32 first, int32 last) {
    backwards(t, line, &first, &last);
    if (st->model < 0) {
        scriptprintf("Warning: Ignoring frame definition on line %s:%d.\n", defsname(t), line);
        return;
    }
    for (int64 tile = first; tile <= last; tile++) {
        // `selectmodelskin` stores its number unchecked, so a negative one is turned into 0 here.
        const int r = modelsetframe(st->model, frame, (int32)tile, st->skin > 0 ? st->skin : 0);
        if (r == -3) {
            scriptprintf("Invalid frame name on line %s:%d\n", defsname(t), line);
            break;
        }
        if (r == -2) {
            scriptprintf("Invalid tile number on line %s:%d\n", defsname(t), line);
            break;
        }
    }
    // Tells defsskin that the current skin number has been used by frames, so the next skin must
    // open a new one. A loop cut short by an error sets it too.
    st->frames_since_skin = 1;
}

void defsanim(DefsState* st, const TokenSource* t, int32 line, const char* first, const char* last,
              double fps, int32 flags) {
    // 65.536 is 65536 / 1000; 10 fps gives 655.36, which is stored as 655.
    const double speed = std::floor(fps * 65.536);
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well. It
    // has to precede the cast, which is undefined for values outside int32.
    if (!(speed >= INT32_MIN && speed <= INT32_MAX)) {
        scriptprintf("Invalid animation speed on line %s:%d\n", defsname(t), line);
        return;
    }
    switch (modeladdanim(st->model, first, last, (int32)speed, flags)) {
    case -2: scriptprintf("Invalid starting frame name on line %s:%d\n", defsname(t), line); break;
    case -3: scriptprintf("Invalid ending frame name on line %s:%d\n", defsname(t), line); break;
    case -4: scriptprintf("Out of memory on line %s:%d\n", defsname(t), line); break;
    }
}

// Skins listed in a row share one number, and the first skin after a frame definition opens the
// next. The order skin, skin, frame, skin, frame gives both first skins and the first frame number
// 0, then the last skin and frame number 1.
void defsskin(DefsState* st, const TokenSource* t, int32 line, int32 palette, const char* file) {
    if (st->model < 0) return;
    if (st->frames_since_skin) st->skin = ++st->last_skin;
    st->frames_since_skin = 0;
    switch (modeladdskin(st->model, file, palette, st->skin)) {
    case -2: scriptprintf("Invalid skin filename on line %s:%d\n", defsname(t), line); break;
    case -3: scriptprintf("Invalid palette number on line %s:%d\n", defsname(t), line); break;
    case -4: scriptprintf("Out of memory on line %s:%d\n", defsname(t), line); break;
    }
}

void defsmodelblock(DefsState* st, TokenSource* t) {
    double scale = 1.0, zadd = 0.0;
    int32 shade = 0;
    // Inner blocks take effect as they are met, while scale, shade and zadd are only collected and
    // set once at the end. They may therefore stand anywhere in the block, and the last value
    // given wins.
    defsblock(t, MODEL_WORDS, count(MODEL_WORDS), [&](int code, int32 line) {
        double f;
        int32 v;
        switch (code) {
        case M_SCALE:
            if (tokreal(t, &f) == 0) scale = f;
            break;
        case M_SHADE:
            if (tokint(t, &v) == 0) shade = v;
            break;
        case M_ZADD:
            if (tokreal(t, &f) == 0) zadd = f;
            break;
        case M_FRAME: frameblock(st, t, line); break;
        case M_ANIM: animblock(st, t, line); break;
        case M_SKIN: skinblock(st, t, line); break;
        case M_HUD: hudblock(st, t, line); break;
        }
    });
    modelsetparams(st->model, (float)scale, shade, (float)zadd);
    // The model itself stays current, so one-line directives after the block can still add to it,
    // with skin numbers starting from 0 again.
    st->skin = st->last_skin = st->frames_since_skin = 0;
}
