// ZIP archives and raw deflate streams by zlib, for the image tests and the fuzz seeds.
#include "tests/engine/image/zipfix.h"

namespace {

// Builds deflate streams and whole archives in memory. Each item's local header and data go
// straight into the output while its central directory entry gathers in a second buffer, appended
// once all items are written; the end record then gives its size and start. Numbers go out low
// byte first, so 0x04034B50 becomes 50 4B 03 04.
void put16(Bytes& b, uint32 v) {
    b.push_back((uint8)v), b.push_back((uint8)(v >> 8));
}
void put32(Bytes& b, uint32 v) {
    put16(b, v & 0xFFFF), put16(b, v >> 16);
}

} // namespace

Bytes zlibdeflate(const Bytes& data, int level, int strategy, bool zlib_header) {
    z_stream s{};
    // Negative window bits make zlib write a raw stream without header or checksum, the form a ZIP
    // member holds.
    deflateInit2(&s, level, Z_DEFLATED, zlib_header ? 15 : -15, 8, strategy);
    // deflateBound covers the worst case, so one Z_FINISH call can write everything; total_out
    // then trims the spare room.
    Bytes out(deflateBound(&s, data.size()) + 16);
    s.next_in = (Bytef*)data.data();
    s.avail_in = (uInt)data.size();
    s.next_out = out.data();
    s.avail_out = (uInt)out.size();
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zipbytes(const std::vector<ZipItem>& items, const std::string& comment, bool end_record) {
    Bytes z, central;
    for (const ZipItem& it : items) {
        // Only method 8 compresses; any other number goes into the headers over unchanged bytes.
        const Bytes packed = it.method == 8 ? zlibdeflate(it.data) : it.data;
        const uint32 crc = (uint32)crc32(0, it.data.data(), (uInt)it.data.size());
        // Taken before the local header is written, since the central entry must point at that
        // header.
        const uint32 offset = (uint32)z.size();
        const uint32 flags = (uint32)it.flags | (it.descriptor ? 8 : 0);
        put32(z, 0x04034B50), put16(z, 20), put16(z, flags), put16(z, (uint32)it.method), put32(z, 0);
        // With a descriptor, flag bit 3 is set and these three fields are zero; the real values
        // follow the data.
        put32(z, it.descriptor ? 0 : crc), put32(z, it.descriptor ? 0 : (uint32)packed.size());
        put32(z, it.descriptor ? 0 : (uint32)it.data.size()), put16(z, (uint32)it.name.size()), put16(z, 3);
        z.insert(z.end(), it.name.begin(), it.name.end());
        z.insert(z.end(), {1, 2, 3}); // an extra field to skip
        z.insert(z.end(), packed.begin(), packed.end());
        if (it.descriptor)
            put32(z, 0x08074B50), put32(z, crc), put32(z, (uint32)packed.size()),
                put32(z, (uint32)it.data.size());
        put32(central, 0x02014B50), put16(central, 20), put16(central, 20), put16(central, flags);
        put16(central, (uint32)it.method), put32(central, 0), put32(central, crc),
            put32(central, (uint32)packed.size());
        put32(central, (uint32)it.data.size()), put16(central, (uint32)it.name.size()), put16(central, 0);
        // The 2 is the length of the comment appended below and must change with it.
        put16(central, 2), put16(central, 0), put16(central, 0), put32(central, 0), put32(central, offset);
        central.insert(central.end(), it.name.begin(), it.name.end());
        central.insert(central.end(), {'c', 'm'}); // a file comment to skip
    }
    const uint32 at = (uint32)z.size();
    z.insert(z.end(), central.begin(), central.end());
    if (end_record) {
        put32(z, 0x06054B50), put16(z, 0), put16(z, 0), put16(z, (uint32)items.size()),
            put16(z, (uint32)items.size());
        put32(z, (uint32)central.size()), put32(z, at), put16(z, (uint32)comment.size());
        z.insert(z.end(), comment.begin(), comment.end());
    }
    return z;
}
