// Writes the definitions fuzz target's seed corpus: the game's definitions files, and files
// using every directive and block with the names the target serves.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/common/seedfile.h"
#include "tools/gen/content/content.h"
#include "tools/gen/content/models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Results are OR-ed together, so one failed write does not stop the later ones but still makes
    // the exit status nonzero.
    int bad = 0;
    const GenPalette pal = makepalette();
    // The length test keeps the subtraction in substr from wrapping on names under four
    // characters; a bare ".def" is skipped too.
    for (const GenFile& f : makemodelfiles(pal, maketiles(pal)))
        if (f.name.size() > 4 && f.name.substr(f.name.size() - 4) == ".def")
            bad |= seedwrite(dir + "/" + f.name, std::string(f.bytes.begin(), f.bytes.end()));
    // The fuzz target's loaders compare names exactly, so inner.def, self.def, a.md2, b.md3 and
    // v.kvx must stay spelled as they are there, or those directives get no data. T is defined
    // before definetexture uses it.
    bad |= seedwrite(
        dir + "/all.def",
        "include \"inner.def\"\ninclude \"self.def\"\n#define T 1000\ndefinetexture T 0 0 0 0 0 \"w.png\"\n"
        "defineskybox 89 0 0 a b c d e f\ndefinetint 3 300 -5 128 7\ndefinemodel \"a.md2\" 2.5 4\n"
        "definemodelskin 0 s.png\ndefinemodelframe run1 20 10\ndefinemodelanim run1 run3 10 1\n"
        "selectmodelskin 2\ndefinevoxel \"v.kvx\"\ndefinevoxeltiles 30 20\n"
        "model \"b.md3\" { scale 2 shade 3 zadd 1 skin { pal 1 file s1.png } frame { name run2 tile0 5 tile1 "
        "9 }\n"
        " anim { frame0 run1 frame1 run2 fps 5 flags 0 } hud { tile 102 xadd 1 yadd 2 zadd 3 angadd 9 nobob "
        "flipped "
        "hide nodepth } }\nvoxel \"v.kvx\" { tile 40 tile0 50 tile1 52 scale 0.5 }\n"
        "skybox { tile 93 pal 1 ft a rt b bk c lf d up e dn f }\ntint { pal 4 r 1 g 2 b 3 flags 1 }\n");
    // The braces balance in number, but the skybox opens inside the unfinished frame block, its
    // pal has no value, and the last string never closes.
    bad |= seedwrite(dir + "/broken.def",
                     "model \"a.md2\" { frame { name run1 tile 5\nskybox { pal\n} } }\n\"open");
    return bad;
}
