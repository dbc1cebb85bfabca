// Sample files of every kind, from libpng, libjpeg and ImageMagick, and a CEL written here.
#include "tests/engine/image/samples.h"

#include <map>

namespace {

// The order of the entries matters: verb_test.cpp picks samples by index, so a new kind belongs at
// the end.
std::vector<Sample> makesamples(int w, int h) {
    std::vector<Sample> out;
    const Pixels picture = testpicture(w, h, 1, true);
    const Pixels smooth = smoothpicture(w, h, 1);
    auto png = [&](const char* name, int colour, int depth, int interlace) {
        PngLayout s;
        s.colour = colour, s.depth = depth, s.interlace = interlace;
        out.push_back({name, pngref(picture, w, h, s), w, h});
    };
    png("png rgba", 6, 8, 0);
    png("png adam7", 6, 8, 1);
    png("png palette", 3, 4, 0);
    png("png grey 16", 0, 16, 1);
    auto jpeg = [&](const char* name, bool progressive, int restart) {
        JpegCoding s;
        s.progressive = progressive, s.restart_rows = restart;
        out.push_back({name, jpegref(smooth, w, h, s), w, h});
    };
    jpeg("jpeg", false, 0);
    jpeg("jpeg progressive", true, 0);
    jpeg("jpeg restarts", false, 1);
    const std::string src = tempfile("samples.pam");
    writepam(src, picture, w, h);
    auto magickfile = [&](const char* name, const std::string& options, const std::string& out_name) {
        // A prefix such as "BMP3:" tells ImageMagick which format to write and must stay in front
        // of the whole path. "BMP3:s8.bmp" becomes "BMP3:" followed by the temporary path of
        // s8.bmp.
        const size_t colon = out_name.find(':');
        const std::string path = tempfile(colon == std::string::npos ? out_name : out_name.substr(colon + 1));
        const std::string target = colon == std::string::npos ? path : out_name.substr(0, colon + 1) + path;
        // A conversion that fails leaves its sample out, and later samples move up one index.
        if (magick(src + " " + options + " " + target)) out.push_back({name, readbytes(path), w, h});
    };
    magickfile("gif", "", "s.gif");
    magickfile("gif interlaced", "-interlace GIF", "si.gif");
    magickfile("bmp 24", "-alpha off", "BMP3:s24.bmp");
    magickfile("bmp 8", "-type Palette", "BMP3:s8.bmp");
    magickfile("bmp run-length", "-type Palette -compress RLE", "BMP3:srle.bmp");
    magickfile("bmp bit fields", "", "BMP:sbf.bmp");
    magickfile("pcx 1 plane", "-type Palette", "s1.pcx");
    magickfile("pcx 3 planes", "-alpha off", "s3.pcx");
    magickfile("tga", "", "s.tga");
    magickfile("tga run-length", "-compress RLE", "sr.tga");
    magickfile("tga colour-mapped", "-type Palette", "sp.tga");
    // Width and height are stored low byte first at offsets 2 and 4; the resize fills the 32-byte
    // header with zeros.
    Bytes cel = {0x19, 0x91, (uint8)w, (uint8)(w >> 8), (uint8)h, (uint8)(h >> 8), 0, 0, 0, 0, 8, 0};
    cel.resize(32);
    // The remainder keeps palette values within 0 to 63: i = 13 gives 65 % 64 = 1.
    for (int i = 0; i < 768; i++) cel.push_back((uint8)(i * 5 % 64));
    // Takes bits 4 to 11 of the pixel as its palette index: 0xFF123456 gives 0x45.
    for (int i = 0; i < w * h; i++) cel.push_back((uint8)(picture[(size_t)i] >> 4));
    out.push_back({"cel", cel, w, h});
    return out;
}

} // namespace

std::vector<Sample> samples(int w, int h) {
    // Keyed by size, so each size is made once per run. Callers get a copy and may damage it
    // freely.
    static std::map<std::pair<int, int>, std::vector<Sample>> made; // ImageMagick is slow to start
    auto hit = made.find({w, h});
    if (hit == made.end()) hit = made.emplace(std::make_pair(w, h), makesamples(w, h)).first;
    return hit->second;
}
