// The verbs of `kolta`, one line each: VERB(name, arguments, summary). A verb `name` is
// int verb_name(int argc, char** argv) in verb_name.cpp, argv[0] being the verb itself;
// its result is the exit code. Add a verb by adding its file and one line here.
// (Included twice by main.cpp: once for the declarations, once for the table.)
#ifndef VERB
#define VERB(name, args, summary) int verb_##name(int argc, char** argv);
#endif

VERB(mapinfo, "FILE", "version, counts, start position and a check of every link of a map")
VERB(grp, "list FILE | extract FILE NAME",
     "a group file's or ZIP archive's entries, or one entry copied into the working directory")
VERB(art, "list FILE | export FILE TILE OUT.png | sheet OUT.png",
     "an art file's tiles with sizes and animation, one tile as a PNG, or every tile on a contact sheet")
VERB(palette, "export OUT.png", "the game palette and its shade table as a PNG")

VERB(wave, "list | export NAME OUT.wav", "the wave bank's effects: list them, or write one as a WAV file")
VERB(render, "MAP [--pos X,Y,Z] [--angle A] [--horizon H] [--size WxH] [--renderer 0|1|2] --out FILE.png",
     "one frame of the map drawn headless by the classic or the polygonal renderer, from its start or any "
     "point")
VERB(voxel, "info FILE", "a voxel file's mip levels: sizes, pivots, slab counts and bytes")
VERB(defs, "check FILE",
     "a definitions file read as the game reads it: every message with its line, and missing images")
VERB(model, "info FILE",
     "an MD2 or MD3 model's frames, surfaces and skins, and what tamkolta.def gives it, or the refusal")
VERB(save, "info FILE",
     "a saved game's streams (item, record size, count, packed size), or where and why it is damaged")
VERB(image, "info FILE | decode FILE OUT.png",
     "an image's format and size as the engine reads it, or its pixels decoded and written as a 32-bit PNG")

#undef VERB
