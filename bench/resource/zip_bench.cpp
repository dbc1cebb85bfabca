// ZIP benchmarks: every entry of the demo data read through the resource handles from "stuff.zip"
// and from "stuff.dat", and the engine's inflater against zlib's on the same deflate streams (the
// demo data's entries deflated by zlib), alone and with the CRC-32 a ZIP reader checks.
#include "engine/image/crc32.h"
#include "engine/image/inflate.h"
#include "engine/image/zip.h"
#include "engine/resource/file.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>
#include <zlib.h>

namespace {

const std::string DATA = KOLTA_DATA_DIR;

// The demo data's entry names, as the archive lists them.
std::vector<std::string> entrynames() {
    std::vector<std::string> names;
    grpinit((DATA + "/stuff.zip").c_str());
    for (int32 e = 0; e < zipentries(); e++) names.push_back(zipentryname(e));
    archiveshutdown();
    return names;
}

// Registers stuff.zip (range 1) or stuff.dat (range 0) and reads every entry whole.
void BM_ReadDemoData(benchmark::State& state) {
    static const std::vector<std::string> names = entrynames();
    const bool zip = state.range(0) != 0;
    std::vector<uint8> buffer;
    int64 bytes = 0;
    for (auto _ : state) {
        grpinit((DATA + (zip ? "/stuff.zip" : "/stuff.dat")).c_str());
        for (const std::string& name : names) {
            const int h = fileopen(name.c_str(), 2);
            if (h < 0) {
                state.SkipWithError("an entry is missing");
                return;
            }
            buffer.resize((size_t)filesize(h));
            bytes += fileread(h, buffer.data(), (int)buffer.size());
            fileclose(h);
        }
        grpshutdown();
        archiveshutdown();
    }
    state.SetBytesProcessed(bytes);
    state.counters["entries"] = (double)names.size();
    state.counters["bytes"] = (double)bytes / (double)state.iterations();
    state.SetLabel(zip ? "stuff.zip" : "stuff.dat");
}
BENCHMARK(BM_ReadDemoData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The game's usual pair of long-lived handles: the music streamed in 4 KiB reads, and now and then
// a tile read from the art file, from stuff.dat (range 0) or stuff.zip (range 1). From the archive
// each turn opens the other entry again at its place, which for a deflated one means inflating
// it again up to there.
void BM_MusicAndTilesTakingTurns(benchmark::State& state) {
    const bool zip = state.range(0) != 0;
    grpinit((DATA + (zip ? "/stuff.zip" : "/stuff.dat")).c_str());
    const int music = fileopen("neatsong.ogg", 2), art = fileopen("tiles000.art", 2);
    if (music < 0 || art < 0) {
        state.SkipWithError("no demo data");
        return;
    }
    const int art_size = filesize(art), music_size = filesize(music);
    std::vector<uint8> buffer(4096);
    uint32 x = 1;
    for (auto _ : state) {
        if (fileread(music, buffer.data(), 4096) < 4096) fileseek(music, 0, 0);
        x = x * 1103515245u + 12345u;
        fileseek(art, (int)((x >> 8) % (uint32)(art_size - 4096)), 0);
        benchmark::DoNotOptimize(fileread(art, buffer.data(), 4096));
    }
    state.SetBytesProcessed(state.iterations() * 8192);
    state.counters["music_bytes"] = music_size;
    fileclose(music);
    fileclose(art);
    grpshutdown();
    archiveshutdown();
    state.SetLabel(zip ? "stuff.zip" : "stuff.dat");
}
BENCHMARK(BM_MusicAndTilesTakingTurns)->Arg(0)->Arg(1);

struct Stream {
    std::vector<uint8> packed, data;
};

// Each entry of the demo data that deflate makes smaller, deflated by zlib at its best level.
const std::vector<Stream>& streams() {
    static const std::vector<Stream> all = [] {
        std::vector<Stream> s;
        grpinit((DATA + "/stuff.dat").c_str());
        for (const std::string& name : entrynames()) {
            const int h = fileopen(name.c_str(), 1);
            Stream st;
            st.data.resize((size_t)filesize(h));
            fileread(h, st.data.data(), (int)st.data.size());
            fileclose(h);
            z_stream z{};
            deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
            st.packed.resize(deflateBound(&z, (uLong)st.data.size()));
            z.next_in = st.data.data();
            z.avail_in = (uInt)st.data.size();
            z.next_out = st.packed.data();
            z.avail_out = (uInt)st.packed.size();
            deflate(&z, Z_FINISH);
            st.packed.resize(z.total_out);
            deflateEnd(&z);
            if (st.packed.size() < st.data.size()) s.push_back(std::move(st));
        }
        grpshutdown();
        return s;
    }();
    return all;
}

// range 0: the inflater alone; 1: the inflater and the CRC-32.
void BM_InflateOurs(benchmark::State& state) {
    std::vector<uint8> out(1 << 21);
    int64 bytes = 0;
    for (auto _ : state)
        for (const Stream& s : streams()) {
            const int64 n =
                inflatebuffer(s.packed.data(), (int64)s.packed.size(), out.data(), (int64)out.size(), 0);
            if (n != (int64)s.data.size()) state.SkipWithError("inflate disagrees");
            if (state.range(0)) benchmark::DoNotOptimize(crc32update(0, out.data(), n));
            bytes += n;
        }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InflateOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateZlib(benchmark::State& state) {
    std::vector<uint8> out(1 << 21);
    int64 bytes = 0;
    z_stream z{};
    inflateInit2(&z, -15);
    for (auto _ : state)
        for (const Stream& s : streams()) {
            inflateReset(&z);
            z.next_in = (Bytef*)s.packed.data();
            z.avail_in = (uInt)s.packed.size();
            z.next_out = out.data();
            z.avail_out = (uInt)out.size();
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != s.data.size())
                state.SkipWithError("zlib disagrees");
            if (state.range(0)) benchmark::DoNotOptimize(crc32(0, out.data(), (uInt)z.total_out));
            bytes += (int64)z.total_out;
        }
    inflateEnd(&z);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_InflateZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The archive reader itself, from memory: the same streams in one archive, each entry read
// through in 64 KiB pieces (inflate, the window, the CRC-32).
void BM_ZipReadFromMemory(benchmark::State& state) {
    static const std::vector<uint8> archive = [] {
        std::vector<uint8> z, central;
        auto put = [](std::vector<uint8>& b, uint32 v, int n) {
            for (int i = 0; i < n; i++) b.push_back((uint8)(v >> (8 * i)));
        };
        int k = 0;
        for (const Stream& s : streams()) {
            std::string name = "e";
            name += std::to_string(k++);
            const uint32 crc = crc32update(0, s.data.data(), (int64)s.data.size()), at = (uint32)z.size();
            for (std::vector<uint8>* b : {&z, &central}) {
                put(*b, b == &z ? 0x04034B50 : 0x02014B50, 4);
                if (b == &central) put(*b, 20, 2);
                put(*b, 20, 2), put(*b, 0, 2), put(*b, 8, 2), put(*b, 0, 4), put(*b, crc, 4);
                put(*b, (uint32)s.packed.size(), 4), put(*b, (uint32)s.data.size(), 4);
                put(*b, (uint32)name.size(), 2), put(*b, 0, 2);
                if (b == &central) put(*b, 0, 4), put(*b, 0, 4), put(*b, 0, 2), put(*b, at, 4);
                b->insert(b->end(), name.begin(), name.end());
                if (b == &z) b->insert(b->end(), s.packed.begin(), s.packed.end());
            }
        }
        const uint32 at = (uint32)z.size();
        z.insert(z.end(), central.begin(), central.end());
        put(z, 0x06054B50, 4), put(z, 0, 4), put(z, k, 2), put(z, k, 2);
        put(z, (uint32)central.size(), 4), put(z, at, 4), put(z, 0, 2);
        return z;
    }();
    std::vector<uint8> out(65536);
    int64 bytes = 0;
    for (auto _ : state) {
        zipshutdown();
        zipregister("bench.zip", zipmemory(archive.data(), (int64)archive.size()));
        for (int32 e = 0; e < zipentries(); e++) {
            zipopenentry(e);
            for (int32 n; (n = zipread(out.data(), (int32)out.size())) > 0;) bytes += n;
        }
    }
    zipshutdown();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ZipReadFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
