// The map-hack file: a map's companion script that sets, per sprite, how its model is drawn
// (an angle offset, no model, no model animation).
#pragma once

#include "engine/script/token.h"

// Reads the file: -1 when it cannot be opened (the sprite records are left as they are), else
// 0 after clearing every sprite record and applying the file.
int maphacksload(const char* name);
// The same for a script already open (closed here): 0.
int maphacksloadsource(TokenSource* t);
