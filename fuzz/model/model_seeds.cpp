// Writes the model fuzz targets' seed corpora: small fixture models and the game's own models
// of one kind (MD2 or MD3, chosen when built).
#include <cstdio>
#include <string>

#include "fuzz/common/modelfixtures.h"
#include "fuzz/common/seedfile.h"
#include "tools/gen/content/content.h"
#include "tools/gen/content/models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1], ext = MODEL_SEED_KIND;
    std::vector<GenFile> files = {{"fixture" + ext, ext == ".md2" ? fuzzmd2() : fuzzmd3()}};
    const GenPalette pal = makepalette();
    for (const GenFile& f : makemodelfiles(pal, maketiles(pal)))
        if (f.name.size() > 4 && f.name.substr(f.name.size() - 4) == ext) files.push_back(f);
    int bad = 0;
    for (const GenFile& f : files) bad |= seedwrite(dir + "/" + f.name, f.bytes);
    return bad;
}
