// The content files that are not art: voxels, the wave bank and the music.
#include "tools/gen/content.h"

std::vector<GenFile> makecontentfiles(const GenPalette&) {
    std::vector<GenFile> files;
    files.push_back({"voxel000.kvx", {}});
    files.push_back({"voxel001.kvx", {}});
    files.push_back({"WAVES.KWV", {0, 0, 0, 0, 0, 0, 0, 0}});
    files.push_back({"neatsong.ogg", {}});
    return files;
}
