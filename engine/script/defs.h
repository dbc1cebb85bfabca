// The definitions file: a script attaching replacement images, skyboxes, tints, models and
// voxels to tile numbers, loaded once at start-up; `include` pulls in further files.
#pragma once

#include "engine/script/token.h"

// Where the loader gets the files a definitions file names. The defaults use the resource
// handles; harnesses that keep everything in memory put their own here.
struct DefsLoaders {
    TokenSource* (*script)(const char* name); // tokopen
    int (*model)(const char* name);           // modeladd
    int (*voxel)(int slot, const char* name); // voxelload
};
extern DefsLoaders defs_loaders;

// Reads a definitions file and every file it includes: -1 when it cannot be opened (nothing
// else happens), else 0. Every problem is reported with file name and line, and parsing goes
// on. The define table is cleared afterwards.
int defsload(const char* name);
// The same for a script already open (closed here): 0.
int defsloadsource(TokenSource* t);
