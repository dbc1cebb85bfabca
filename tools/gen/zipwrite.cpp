// ZIP writer: zlib makes raw deflate data at its best level and the CRC-32; every time stamp is
// the format's earliest, so the same files make the same archive.
#include "tools/gen/zipwrite.h"

#include "platform/bytes.h"

#include <zlib.h>

namespace {

// Years since 1980 start at bit 9, the month at bit 5, and the day fills the low bits: 0 + 32 + 1
// = 33.
constexpr uint32 DOS_DATE = (0 << 9) | (1 << 5) | 1; // 1980-01-01, 00:00

// Window bits of -15 ask zlib for raw data without its own header and checksum, as ZIP needs. The
// buffer has deflateBound()'s worst-case size, so one Z_FINISH call can do it all; any other
// outcome returns empty.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> out(deflateBound(&s, (uLong)data.size()) + 16);
    s.next_in = (Bytef*)data.data();
    s.avail_in = (uInt)data.size();
    s.next_out = out.data();
    s.avail_out = (uInt)out.size();
    const int r = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return r == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// The 26 bytes that local and central headers share. The caller writes the signature before them
// and the name after, because the central header has more fields in between.
void header(std::vector<uint8_t>& out, uint32 flags, uint32 method, uint32 crc, uint32 packed, uint32 size,
            const std::string& name) {
    appendle16(out, 20); // version needed: 2.0
    appendle16(out, flags);
    appendle16(out, method);
    appendle16(out, 0); // time
    appendle16(out, DOS_DATE);
    appendle32(out, crc);
    appendle32(out, packed);
    appendle32(out, size);
    appendle16(out, (uint32)name.size());
    appendle16(out, 0); // extra field
}

} // namespace

std::vector<uint8_t> zipbytes(const std::vector<ZipItem>& items, const std::string& comment) {
    if (comment.size() > 0xFFFF || items.size() > 0xFFFF) return {};
    std::vector<uint8_t> out, central;
    for (const ZipItem& it : items) {
        if (it.name.empty() || it.name.size() > 0xFFFF || it.bytes.size() > 0x7FFFFFFF) return {};
        const uint32 crc = (uint32)crc32(0, it.bytes.data(), (uInt)it.bytes.size());
        std::vector<uint8_t> packed = it.method == 0 ? it.bytes : deflated(it.bytes);
        // Even empty input deflates to a few bytes, so an empty result here means that zlib
        // failed.
        if (it.method != 0 && packed.empty() && !it.bytes.empty()) return {};
        // Data that is compressed already (music, pictures) is stored, so that reading it back
        // after a seek or a re-open costs no inflating.
        const bool store = it.method == 0 || (it.method < 0 && packed.size() * 16 > it.bytes.size() * 15);
        // For 1600 bytes, 1500 packed are kept deflated (24000 is not above 24000) and 1501 are
        // stored. Method 8 skips this test and may grow.
        if (store) packed = it.bytes;
        const uint32 method = store ? 0 : 8, flags = it.descriptor ? 8 : 0;
        // Where this local header starts, for the central directory, tested before it is cut to 32
        // bits.
        const uint64_t offset = out.size();
        if (offset > 0xFFFFFFFFu) return {};
        appendle32(out, 0x04034B50);
        // With a descriptor the local header holds zeros and flag bit 3 tells readers to look
        // behind the data; the central directory has the real values either way.
        if (it.descriptor)
            header(out, flags, method, 0, 0, 0, it.name);
        else
            header(out, flags, method, crc, (uint32)packed.size(), (uint32)it.bytes.size(), it.name);
        out.insert(out.end(), it.name.begin(), it.name.end());
        out.insert(out.end(), packed.begin(), packed.end());
        if (it.descriptor) {
            appendle32(out, 0x08074B50);
            appendle32(out, crc);
            appendle32(out, (uint32)packed.size());
            appendle32(out, (uint32)it.bytes.size());
        }
        // Built alongside the data but appended only after the last item, since the directory must
        // follow them all.
        appendle32(central, 0x02014B50);
        appendle16(central, 20); // made by: 2.0
        header(central, flags, method, crc, (uint32)packed.size(), (uint32)it.bytes.size(), it.name);
        appendle16(central, 0); // comment
        appendle16(central, 0); // disk
        appendle16(central, 0); // internal attributes
        appendle32(central, 0); // external attributes
        appendle32(central, (uint32)offset);
        central.insert(central.end(), it.name.begin(), it.name.end());
    }
    const uint64_t at = out.size();
    if (at + central.size() > 0xFFFFFFFFu) return {};
    out.insert(out.end(), central.begin(), central.end());
    appendle32(out, 0x06054B50);
    appendle16(out, 0);
    appendle16(out, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same here.
    appendle16(out, (uint32)items.size());
    appendle16(out, (uint32)items.size());
    appendle32(out, (uint32)central.size());
    appendle32(out, (uint32)at);
    appendle16(out, (uint32)comment.size());
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

std::vector<uint8_t> zipdatabytes(const std::vector<GenFile>& files) {
    std::vector<ZipItem> items;
    // Method and descriptor keep their defaults of -1 and false.
    for (const GenFile& f : files) items.push_back({f.name, f.bytes});
    return zipbytes(items);
}
