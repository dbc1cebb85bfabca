// `kolta image` as a user runs it: info on good, refused and unknown files, and decode writing a
// 32-bit PNG whose pixels are the decoder's.
#include "tests/common/run.h"
#include "tests/engine/image/samples.h"

#include <gtest/gtest.h>

namespace {

Ran kolta(const std::string& args) {
    return runcommand(std::string(KOLTA_BIN) + " image " + args);
}

TEST(ImageVerb, InfoTellsFormatAndSizeOrWhyNot) {
    const std::vector<Sample> all = samples(37, 21);
    // By their order in makesamples these are the Adam7 PNG, the progressive JPEG and the
    // interlaced GIF. The GIF's index holds only if ImageMagick wrote the plain GIF before it.
    for (const Sample& s : {all[1], all[5], all[8]}) {
        // The name has no extension, so the format has to be told from the content.
        const std::string path = tempfile("verb_info");
        writebytes(path, s.file);
        const Ran r = kolta("info " + path);
        EXPECT_EQ(r.code, 0) << s.name << ": " << r.out;
        EXPECT_NE(r.out.find(", 37 x 21, "), std::string::npos) << r.out;
    }
    const std::string path = tempfile("verb_bad");
    writebytes(path, Bytes(100, 'x'));
    Ran r = kolta("info " + path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("not recognised"), std::string::npos) << r.out;
    Bytes png = all[0].file;
    // The signature, the chunk's length and type, and the two sizes take 8 bytes each, which puts
    // the depth at offset 24 and the colour type at 25. The chunk's CRC is left as it was, so the
    // refusal expected below must come from the combination and not from the CRC.
    png[24] = 16, png[25] = 3; // a 16-bit palette
    writebytes(path, png);
    r = kolta("info " + path);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("PNG, 37 x 21, refused: it has a colour type and bit depth that do not go together"),
              std::string::npos)
        << r.out;
    // A missing argument exits with 2, while a file that is absent or refused exits with 1.
    EXPECT_EQ(kolta("info").code, 2);
    EXPECT_EQ(kolta("info " + tempfile("absent")).code, 1);
}

TEST(ImageVerb, DecodeWritesThePixelsAsAPng) {
    for (const Sample& s : samples(37, 21)) {
        const std::string in = tempfile("verb_in"), out = tempfile("verb_out.png");
        writebytes(in, s.file);
        const Ran r = kolta("decode " + in + " " + out);
        ASSERT_EQ(r.code, 0) << s.name << ": " << r.out;
        int w = 0, h = 0;
        const Pixels written = pngrefdecode(readbytes(out), &w, &h);
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 21);
        // The written file is read back by libpng, so an error in the program's PNG writer shows
        // up here as well as one in its decoding.
        EXPECT_EQ(written, decode(s.file).pixels) << s.name;
    }
    Bytes png = samples(37, 21)[0].file;
    png[24] = 16, png[25] = 3; // a 16-bit palette
    const std::string bad = tempfile("verb_bad.png");
    writebytes(bad, png);
    const Ran r = kolta("decode " + bad + " " + tempfile("never.png"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("is refused: it has a colour type and bit depth that do not go together"),
              std::string::npos)
        << r.out;
}

} // namespace
