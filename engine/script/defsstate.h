// Shared by the definitions loader's files: the parse state kept across included files and the
// handlers of the directives and blocks.
#pragma once

#include <string>
#include <vector>

#include "engine/script/token.h"

constexpr int DEFS_INCLUDE_DEPTH_LIMIT = 64;

struct DefsState {
    int32 model = -1;    // current model; -1 after a failed load
    int32 skin = 0;      // skin number given to frames defined next
    int32 last_skin = 0; // highest skin number handed out for the current model
    int32 frames_since_skin = 0;
    int32 voxel = -1;                    // current voxel slot
    std::vector<std::string> open_files; // the include chain, outermost first
};

void defsparse(DefsState* st, TokenSource* t);

// Model directives and blocks (defsmodel.cpp).
void defsmodelstart(DefsState* st, int32 model);
void defsframes(DefsState* st, const TokenSource* t, int32 line, const char* frame, int32 first, int32 last);
void defsanim(DefsState* st, const TokenSource* t, int32 line, const char* first, const char* last,
              double fps, int32 flags);
void defsskin(DefsState* st, const TokenSource* t, int32 line, int32 palette, const char* file);
void defsmodelblock(DefsState* st, TokenSource* t);

// Replacement, skybox, tint and voxel directives and blocks (defsart.cpp).
void defstexture(TokenSource* t, int32 line, int32 tile, int32 palette, const char* file);
void defsskybox(TokenSource* t, int32 line, int32 tile, int32 palette, const char* const faces[6]);
void defsskyboxblock(TokenSource* t);
void defstintblock(TokenSource* t);
// Loads a voxel file into the next free slot: 0 and the slot current, or -1 after a message.
int defsvoxelload(DefsState* st, const TokenSource* t, int32 line, const char* file);
void defsvoxeltiles(DefsState* st, const TokenSource* t, int32 line, int32 first, int32 last);
void defsvoxelblock(DefsState* st, TokenSource* t);

// Reads the block after a keyword: calls each(code, keyword line) for every keyword of the
// table met before the closing brace, then moves past it. Unknown words are skipped.
template <typename Each> void defsblock(TokenSource* t, const TokenKeyword* table, int count, Each each) {
    int32 end = 0;
    if (tokblock(t, &end) < 0) return;
    while (t->position < end) {
        const int code = tokkeyword(t, table, count);
        if (code == -2) break;
        if (code >= 0) each(code, toklastline(t));
    }
    if (end > 0 && t->position <= end) t->position = end + 1;
}

inline const char* defsname(const TokenSource* t) {
    return t->file_name.c_str();
}
