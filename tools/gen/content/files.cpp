// The content files that are not art: voxels, the wave bank, the music, the start-up picture and
// the program's icon.
#include "tools/gen/content/content.h"
#include "tools/gen/content/music.h"
#include "tools/gen/content/sounds.h"
#include "tools/gen/content/appicon.h"
#include "tools/gen/content/startpicture.h"
#include "tools/gen/content/voxel.h"

std::vector<GenFile> makecontentfiles(const GenPalette& pal) {
    std::vector<GenFile> files;
    files.push_back({"voxel000.kvx", voxelfile(voxelplayer(), 3, pal)});
    files.push_back({"voxel001.kvx", voxelfile(voxelmonster(), 3, pal)});
    files.push_back({"WAVES.KWV", wavebankfile(makewaves())});
    files.push_back({"neatsong.ogg", makemusic()});
    files.push_back({"startup.bmp", startpicturefile(pal)});
    files.push_back({"tamkolta.ico", appiconfile()});
    return files;
}
