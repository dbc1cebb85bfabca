// Fuzz target: any bytes as an image, through one decoder (FUZZ_FORMAT 1 to 7, the IMAGE_
// numbers) or through imagedecode (0). The destination is exactly as large as it is said to be,
// so the sanitizers catch any write outside it; its size and the image's offset vary with the
// input.
#include "engine/image/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using Decoder = int (*)(const uint8*, int32, uint32*, int32, int32, int32, int32, int32, ImageContext*);

Decoder decoder() {
    static const Decoder decoders[] = {imagedecode, pngdecode, jpegdecode, gifdecode,
                                       celdecode,   bmpdecode, pcxdecode,  tgadecode};
    return decoders[FUZZ_FORMAT];
}

volatile uint32 sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    static ImageContext* context = imagecontextmake();
    int32 w, h;
    imagesize(data, (int32)size, &w, &h);
    // The picture's own size up to 96 x 72 (larger ones are clipped), now and then shifted.
    const int32 dw = w > 0 && w < 96 ? w : 96, dh = h > 0 && h < 72 ? h : 72;
    const int32 x = size % 3 == 0 ? (int32)(size % 11) - 5 : 0, y = size % 3 == 0 ? (int32)(size % 7) - 3 : 0;
    std::unique_ptr<uint32[]> dest(new uint32[(size_t)dw * dh]());
    decoder()(data, (int32)size, dest.get(), dw * 4, dw, dh, x, y, context);
    uint32 sum = 0;
    for (int32 i = 0; i < dw * dh; i++) sum += dest[(size_t)i];
    sink = sum;
    return 0;
}
