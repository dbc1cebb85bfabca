// The definitions loader's top level: opening files, `include` with its cycle guard, `define`,
// and the dispatch of every directive to its handler.
#include "engine/script/defs.h"

#include "engine/poly/model/model.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/resource/voxel.h"
#include "engine/script/defsstate.h"
#include "engine/script/scriptlog.h"

// Reads a definitions script keyword by keyword and turns its directives into calls on the model,
// voxel, tint and replacement registries. defsload opens the script through defs_loaders,
// defsloadsource gives it a fresh DefsState, and defsparse loops over the keywords and passes them
// to directive. An include runs defsparse again on the same state, so the current model, skin and
// voxel carry into the included file and back out. Symbols set by define are shared in the same
// way and are cleared once the outermost script is done.
DefsLoaders defs_loaders = {tokopen, modeladd, voxelload};

namespace {

enum {
    D_INCLUDE,
    D_DEFINE,
    D_TEXTURE,
    D_SKYBOX,
    D_TINT,
    D_MODEL,
    D_MODELFRAME,
    D_MODELANIM,
    D_MODELSKIN,
    D_SELECTSKIN,
    D_VOXEL,
    D_VOXELTILES,
    D_MODELBLOCK,
    D_VOXELBLOCK,
    D_SKYBOXBLOCK,
    D_TINTBLOCK,
};

const TokenKeyword DIRECTIVES[] = {
    {"include", D_INCLUDE},
    {"#include", D_INCLUDE},
    {"define", D_DEFINE},
    {"#define", D_DEFINE},
    {"definetexture", D_TEXTURE},
    {"defineskybox", D_SKYBOX},
    {"definetint", D_TINT},
    {"definemodel", D_MODEL},
    {"definemodelframe", D_MODELFRAME},
    {"definemodelanim", D_MODELANIM},
    {"definemodelskin", D_MODELSKIN},
    {"selectmodelskin", D_SELECTSKIN},
    {"definevoxel", D_VOXEL},
    {"definevoxeltiles", D_VOXELTILES},
    {"model", D_MODELBLOCK},
    {"voxel", D_VOXELBLOCK},
    {"skybox", D_SKYBOXBLOCK},
    {"tint", D_TINTBLOCK},
};
constexpr int DIRECTIVE_COUNT = sizeof DIRECTIVES / sizeof DIRECTIVES[0];

// Only files still being read are compared, by exact name, so a file may be included twice in a
// row but not from within itself.
void include(DefsState* st, const TokenSource* t, int32 line, const char* name) {
    for (const std::string& open : st->open_files)
        if (open == name) {
            scriptprintf("Warning: Not including %s again on line %s:%d: it is already being read\n", name,
                         defsname(t), line);
            return;
        }
    // The outermost script counts too: with 64 files open, the next include is refused.
    if ((int)st->open_files.size() >= DEFS_INCLUDE_DEPTH_LIMIT) {
        scriptprintf("Warning: Includes nested too deeply, not including %s on line %s:%d\n", name,
                     defsname(t), line);
        return;
    }
    TokenSource* inner = defs_loaders.script(name);
    if (!inner) {
        scriptprintf("Warning: Failed including %s on line %s:%d\n", name, defsname(t), line);
        return;
    }
    defsparse(st, inner);
    tokclose(inner);
}

void define(const TokenSource* t, int32 line, const char* name, int32 value) {
    int32 old;
    // The first definition wins: after `define A 5`, a later `define A 7` only warns and A stays
    // 5.
    if (symbolfind(name, &old)) {
        scriptprintf("Warning: Symbol %s was NOT redefined to %d on line %s:%d\n", scriptquote(name).c_str(),
                     value, defsname(t), line);
        return;
    }
    symboldefine(name, value);
}

int loadmodel(DefsState* st, const TokenSource* t, int32 line, const char* file) {
    const int model = defs_loaders.model(file);
    if (model < 0) {
        scriptprintf("Failure loading MD2/MD3 model \"%s\" on line %s:%d\n", scriptquote(file).c_str(),
                     defsname(t), line);
        // Without this, the frames and skins that follow would be attached to the model loaded
        // before.
        st->model = -1;
        return -1;
    }
    defsmodelstart(st, model);
    return 0;
}

// The token readers return 0 on success. Arguments are read left to right and the work starts only
// when the needed ones were read; a failed read drops the directive, and parsing goes on from
// where reading stopped.
void directive(DefsState* st, TokenSource* t, int code, int32 line) {
    const char* s = nullptr;
    const char* s2 = nullptr;
    int32 a = 0, b = 0, c = 0, d = 0, e = 0;
    double f = 0;
    switch (code) {
    case D_INCLUDE:
        if (tokstring(t, &s) == 0) include(st, t, line, s);
        break;
    case D_DEFINE:
        if (tokstring(t, &s) == 0 && toksymbol(t, &a) == 0) define(t, line, s, a);
        break;
    case D_TEXTURE:
        if (toksymbol(t, &a) || toksymbol(t, &b)) break;
        // Four integers stand between the palette and the file name; they are read only to step
        // over them.
        if (tokint(t, &c) || tokint(t, &c) || tokint(t, &c) || tokint(t, &c)) break;
        if (tokstring(t, &s) == 0) defstexture(t, line, a, b, s);
        break;
    case D_SKYBOX: {
        if (toksymbol(t, &a) || toksymbol(t, &b) || toksymbol(t, &c)) break;
        // The names live in the token text, which stays put while the script is open.
        const char* faces[6];
        // It must return here: a break would leave just this loop and pass unset face pointers to
        // defsskybox.
        for (const char*& face : faces)
            if (tokstring(t, &face)) return;
        defsskybox(t, line, a, b, faces);
        break;
    }
    case D_TINT:
        if (toksymbol(t, &a) || tokint(t, &b) || tokint(t, &c) || tokint(t, &d) || tokint(t, &e)) break;
        if (a < 0 || a > 255)
            scriptprintf("Invalid palette number on line %s:%d\n", defsname(t), line);
        else
            tintset(a, b, c, d, e);
        break;
    case D_MODEL:
        // The file is loaded only after scale and shade were read, so a bad number leaves the
        // current model as it was.
        if (tokstring(t, &s) || tokreal(t, &f) || tokint(t, &a)) break;
        if (loadmodel(st, t, line, s) == 0) modelsetparams(st->model, (float)f, a, 0.0f);
        break;
    case D_MODELFRAME:
        if (tokstring(t, &s) == 0 && tokint(t, &a) == 0 && tokint(t, &b) == 0)
            defsframes(st, t, line, s, a, b);
        break;
    case D_MODELANIM:
        if (tokstring(t, &s) || tokstring(t, &s2) || tokreal(t, &f) || tokint(t, &a)) break;
        // defsanim does not check for a current model itself, so the check has to come before the
        // call.
        if (st->model < 0)
            scriptprintf("Warning: Ignoring animation definition on line %s:%d.\n", defsname(t), line);
        else
            defsanim(st, t, line, s, s2, f, a);
        break;
    case D_MODELSKIN:
        if (toksymbol(t, &a) == 0 && tokstring(t, &s) == 0) defsskin(st, t, line, a, s);
        break;
    case D_SELECTSKIN:
        // last_skin is left alone, so the next new skin number still follows the highest one
        // handed out.
        if (toksymbol(t, &a) == 0) st->skin = a;
        break;
    case D_VOXEL:
        if (tokstring(t, &s) == 0) defsvoxelload(st, t, line, s);
        break;
    case D_VOXELTILES:
        if (tokint(t, &a) == 0 && tokint(t, &b) == 0) defsvoxeltiles(st, t, line, a, b);
        break;
    case D_MODELBLOCK:
        // A model that fails to load leaves its block to the top level.
        if (tokstring(t, &s) == 0 && loadmodel(st, t, line, s) == 0) defsmodelblock(st, t);
        break;
    case D_VOXELBLOCK:
        if (tokstring(t, &s) == 0 && defsvoxelload(st, t, line, s) == 0) defsvoxelblock(st, t);
        break;
    case D_SKYBOXBLOCK: defsskyboxblock(t); break;
    case D_TINTBLOCK: defstintblock(t); break;
    }
}

} // namespace

void defsparse(DefsState* st, TokenSource* t) {
    // Listed while it is being read, so that include can find it; popped at the end, so that it
    // may be included again later.
    st->open_files.push_back(t->file_name);
    for (;;) {
        const int code = tokkeyword(t, DIRECTIVES, DIRECTIVE_COUNT);
        if (code == -2) break;
        // Taken before the arguments are read, so messages name the keyword's line even when the
        // arguments run on to later lines.
        const int32 line = toklastline(t);
        if (code < 0) {
            scriptprintf("Error on line %s:%d.\n", defsname(t), line);
            continue;
        }
        directive(st, t, code, line);
    }
    st->open_files.pop_back();
}

int defsloadsource(TokenSource* t) {
    DefsState st;
    defsparse(&st, t);
    tokclose(t);
    symbolsclear();
    return 0;
}

int defsload(const char* name) {
    TokenSource* t = defs_loaders.script(name);
    if (!t) return -1;
    return defsloadsource(t);
}
