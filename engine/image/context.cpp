// Decoding contexts and the checked entry of every public decoder.
#include "engine/image/context.h"

#include "engine/image/inflate.h"
#include "engine/image/jpeg.h"

// Owns decoding contexts and funnels the public decoders through one argument check before a
// reader sees the data. The destructor is defined here, where inflate.h and jpeg.h are included,
// because deleting through its unique_ptr members needs complete types and context.h only
// forward-declares them.
ImageContext::~ImageContext() = default;

ImageContext* imagecontextmake() {
    return new ImageContext;
}

void imagecontextfree(ImageContext* context) {
    delete context;
}

const char* imagefault(const ImageContext* context) {
    return context ? context->fault : "";
}

int imagerun(ImageReader reader, const uint8* data, int32 length, uint32* dest, int32 bytes_per_line,
             int32 dest_width, int32 dest_height, int32 x, int32 y, ImageContext* context) {
    // A null context gets a temporary one, freed on return, so that caller learns only the -1 and
    // not the reason.
    std::unique_ptr<ImageContext> own;
    if (!context) {
        own.reset(new ImageContext);
        context = own.get();
    }
    context->fault = "";
    if (!data || length < 0) return refuse(context, "has no data");
    if (dest_width < 0 || dest_height < 0 || (int64)bytes_per_line < 4 * (int64)dest_width)
        return refuse(context, "was given a destination of a bad shape");
    if (!dest && dest_width > 0 && dest_height > 0) return refuse(context, "was given no destination");
    ImageTarget t{dest, bytes_per_line, dest_width, dest_height, x, y};
    // A null dest gets here only with a zero width or height. Zeroing both makes targetrow return
    // null for every row, even for a 0 by 5 destination.
    if (!dest) t.width = t.height = 0;
    return reader(data, length, t, context);
}

#define IMAGE_DECODER(name, reader)                                                                          \
    int name(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,          \
             int32 dest_height, int32 x, int32 y, ImageContext* context) {                                   \
        return imagerun(reader, data, length, dest, bytes_per_line, dest_width, dest_height, x, y, context); \
    }
IMAGE_DECODER(pngdecode, pngread)
IMAGE_DECODER(jpegdecode, jpegread)
IMAGE_DECODER(gifdecode, gifread)
IMAGE_DECODER(celdecode, celread)
IMAGE_DECODER(bmpdecode, bmpread)
IMAGE_DECODER(pcxdecode, pcxread)
IMAGE_DECODER(tgadecode, tgaread)
