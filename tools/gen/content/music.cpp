// "Neat song": a piece in A minor at 112 beats a minute, 64 bars (about 2 min 17 s) in six
// sections: an intro, the theme, a bridge in half time, a quiet breakdown, the theme again with
// a lower voice, and a turnaround that leads back to the start. Lead, bass, arpeggio and drums
// are mixed into a circular buffer one loop long, so note tails and the echo wrap around and
// the piece loops without a seam. Encoded with libvorbisenc.
#include "tools/gen/content/music.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

#include "tools/gen/content/synth.h"

namespace {

const int BPM = 112;
// The product is taken before the divisions, which drop fractions, so STEP is a whole number of
// samples. At a rate of 44100 it is 44100 * 60 / 112 / 4 = 5906. Every position is built from
// multiples of it, so the voices can't drift apart.
const int STEP = MUSIC_RATE * 60 / BPM / 4; // samples per sixteenth note

// A note holds no start time: it begins where the one before it ends. Changing one length moves
// every later note of the tune.
struct Note {
    int pitch, len; // MIDI note (0 rest), length in sixteenths
};

// Chord of a bar: root (bass octave) and the three chord tones.
struct Chord {
    // The tones run from low to high and the arpeggio indexes them in that order. The root is a
    // separate, lower note for the bass.
    int root, tones[3];
};
constexpr Chord Am = {45, {57, 60, 64}}, F = {41, {53, 57, 60}}, C = {48, {55, 60, 64}},
                G = {43, {55, 59, 62}}, E = {40, {56, 59, 64}}, Dm = {38, {50, 53, 57}},
                Em = {40, {55, 59, 64}};

// The tunes, bar by bar; each bar sums to 16.
constexpr Note THEME[] = {
    {76, 4},  {81, 2}, {84, 2}, {83, 4}, {81, 4},          // Am
    {84, 6},  {81, 2}, {77, 4}, {81, 4},                   // F
    {79, 4},  {76, 2}, {79, 2}, {84, 4}, {88, 4},          // C
    {86, 8},  {83, 4}, {79, 4},                            // G
    {76, 2},  {76, 2}, {81, 4}, {84, 2}, {83, 2}, {81, 4}, // Am
    {77, 4},  {81, 4}, {84, 4}, {89, 4},                   // F
    {86, 4},  {83, 4}, {79, 2}, {81, 2}, {83, 4},          // G
    {80, 8},  {83, 4}, {76, 4},                            // E
    {81, 4},  {84, 4}, {89, 6}, {88, 2},                   // F
    {86, 4},  {83, 4}, {79, 4}, {86, 4},                   // G
    {88, 12}, {86, 2}, {84, 2},                            // Am
    {81, 8},  {0, 4},  {76, 4},                            // Am
    {77, 4},  {81, 4}, {86, 4}, {89, 4},                   // Dm
    {88, 4},  {84, 4}, {81, 4}, {84, 4},                   // F
    {83, 6},  {80, 2}, {76, 4}, {80, 4},                   // E
    {83, 8},  {0, 8},                                      // E
};
constexpr Chord THEME_CHORDS[] = {Am, F, C, G, Am, F, G, E, F, G, Am, Am, Dm, F, E, E};

constexpr Note BRIDGE[] = {
    {74, 6},  {77, 2}, {81, 8},          // Dm
    {79, 4},  {77, 4}, {74, 4}, {71, 4}, // G
    {72, 8},  {76, 4}, {79, 4},          // C
    {76, 12}, {0, 4},                    // Am
    {77, 4},  {81, 4}, {84, 6}, {83, 2}, // F
    {81, 4},  {79, 4}, {74, 8},          // G
    {76, 6},  {79, 2}, {83, 4}, {79, 4}, // Em
    {81, 16},                            // Am
    {86, 6},  {84, 2}, {81, 4}, {77, 4}, // Dm
    {79, 4},  {83, 4}, {86, 8},          // G
    {84, 4},  {79, 4}, {76, 4}, {79, 4}, // C
    {81, 12}, {0, 4},                    // F
    {77, 4},  {81, 4}, {86, 4}, {84, 4}, // Dm
    {83, 8},  {80, 8},                   // E
    {76, 4},  {80, 4}, {83, 4}, {88, 4}, // E
    {86, 8},  {83, 4}, {80, 4},          // E
};
constexpr Chord BRIDGE_CHORDS[] = {Dm, G, C, Am, F, G, Em, Am, Dm, G, C, F, Dm, E, E, E};

constexpr Note BREAKDOWN[] = {
    {0, 8},   {76, 2}, {81, 2}, {84, 4}, // Am
    {0, 8},   {77, 2}, {81, 2}, {84, 4}, // F
    {0, 8},   {79, 2}, {84, 2}, {88, 4}, // C
    {86, 8},  {0, 8},                    // G
    {0, 8},   {76, 2}, {81, 2}, {84, 4}, // Am
    {0, 8},   {77, 2}, {81, 2}, {86, 4}, // F
    {83, 16},                            // E
    {80, 8},  {0, 8},                    // E
};
constexpr Chord BREAKDOWN_CHORDS[] = {Am, F, C, G, Am, F, E, E};

// Silent but for a pick-up on the last beat, on the same pitch that opens the theme.
constexpr Note INTRO[] = {{0, 16}, {0, 16}, {0, 16}, {0, 12}, {76, 4}};
constexpr Chord INTRO_CHORDS[] = {Am, F, C, G};

// The closing rest of four sixteenths outlasts the two-sixteenth release of the last note, so of
// the tune only the echo crosses the loop point.
constexpr Note TURN[] = {{81, 8}, {84, 8}, {77, 16}, {76, 8}, {80, 8}, {83, 12}, {0, 4}};
constexpr Chord TURN_CHORDS[] = {Am, F, E, E};

// The style steers more than the drums: band() also drops the bass from the first two bars of a
// D_HATS section and plays the high eighth-note arpeggio for D_SOFT. Giving either style to
// another section changes those parts too.
enum Drums { D_HATS, D_FULL, D_HALF, D_SOFT, D_STOMP };

// A section: its bars' chords and tune, and how the band plays it.
struct Section {
    const char* name;
    // Must hold at least `bars` entries, since band() reads one for each bar; tunesfit() checks
    // the tune only.
    const Chord* chords;
    int bars;
    const Note* tune;
    int notes;
    Drums drums;
    bool walking_bass; // eighths; otherwise half notes
    double arp;        // arpeggio level
    bool soft_lead;    // the rounder lead voice
    bool low_voice;    // the tune doubled an octave down
};

// Fills two fields at once, the tune and its note count. It needs a real array, as sizeof on a
// pointer would give a wrong count.
#define TUNE(t) t, int(sizeof t / sizeof t[0])
constexpr Section SECTIONS[] = {
    {"intro", INTRO_CHORDS, 4, TUNE(INTRO), D_HATS, false, 0.07, false, false},
    {"theme", THEME_CHORDS, 16, TUNE(THEME), D_FULL, true, 0.07, false, false},
    {"bridge", BRIDGE_CHORDS, 16, TUNE(BRIDGE), D_HALF, false, 0.05, true, false},
    {"breakdown", BREAKDOWN_CHORDS, 8, TUNE(BREAKDOWN), D_SOFT, false, 0.06, true, false},
    {"theme", THEME_CHORDS, 16, TUNE(THEME), D_FULL, true, 0.06, false, true},
    {"turnaround", TURN_CHORDS, 4, TUNE(TURN), D_STOMP, false, 0.07, false, false},
};
#undef TUNE

constexpr long totalbars() {
    long bars = 0;
    for (const Section& s : SECTIONS) bars += s.bars;
    return bars;
}
// Every tune fills its section's bars exactly.
constexpr bool tunesfit() {
    for (const Section& s : SECTIONS) {
        long len = 0;
        for (int k = 0; k < s.notes; k++) len += s.tune[k].len;
        if (len != long(s.bars) * 16) return false;
    }
    return true;
}
// Stops the build if a tune is longer or shorter than its section, which would run into the next
// section or leave a gap. Only the total is compared, so two bars of 14 and 18 sixteenths would
// pass; the bar lines within a tune have to be kept by hand.
static_assert(tunesfit());
// 64 bars * 16 sixteenths = 1024 steps, known at compile time. Mix, the echo and the output are
// all sized by it.
constexpr long LOOP = totalbars() * 16 * STEP;

// Two running sums that the voices add to in any order. Nothing is limited here; rendermusic()
// scales the finished sum.
struct Mix {
    std::vector<double> l, r;
    Mix() : l(size_t(LOOP), 0.0), r(size_t(LOOP), 0.0) {}
    void add(long pos, double v, double pan) { // pan 0 left .. 1 right
        // The second % brings negative positions into range as well: LOOP + 5 lands on 5, and -1
        // on LOOP - 1.
        size_t i = size_t(((pos % LOOP) + LOOP) % LOOP);
        l[i] += v * (1 - pan);
        r[i] += v * pan;
    }
};

// Adds one note to the mix and the same samples, before panning, to `send`, from which
// rendermusic() makes the echo. The release runs two sixteenths past the note's length, so it
// overlaps whatever follows.
void lead(Mix& m, std::vector<double>& send, int pitch, long start, int len16, bool soft, double gain,
          double pan) {
    double f = notefreq(pitch), ph = 0;
    long n = long(len16) * STEP, tail = STEP * 2;
    for (long i = 0; i < n + tail; i++) {
        double t = double(i) / MUSIC_RATE;
        double vib = t > 0.18 ? 0.006 * sinetable(t * 5.5) : 0;
        // The phase is summed sample by sample rather than computed as f * t, so the vibrato bends
        // the pitch without making the wave jump.
        ph += f * (1 + vib) / MUSIC_RATE;
        // A 60-sample rise avoids a click at the start. The level then eases from about 1 toward
        // 0.75 (0.80 after half a second), and the release falls in a straight line from 0.75 to
        // 0.
        double e = i < 60  ? double(i) / 60
                   : i < n ? 0.75 + 0.25 / (1 + t * 8)
                           : 0.75 * (1 - double(i - n) / double(tail));
        double tone = soft ? triangle(ph) * 0.8 + sinetable(ph * 2) * 0.2
                           : square(ph, 0.5) * 0.6 + triangle(ph * 2) * 0.4;
        double v = tone * e * 0.16 * gain;
        m.add(start + i, v, pan);
        // Wrapped just as in Mix::add, so the echo's source stays aligned with the dry note.
        send[size_t((((start + i) % LOOP) + LOOP) % LOOP)] += v;
    }
}
void bass(Mix& m, int pitch, long start, int len16) {
    double f = notefreq(pitch), ph = 0;
    OnePole lp(900, MUSIC_RATE);
    long n = long(len16) * STEP;
    for (long i = 0; i < n; i++) {
        double t = double(i) / MUSIC_RATE;
        // The cutoff starts at 1650 and sinks toward 250, reaching 600 after a tenth of a second,
        // which gives each note a bright pluck. It is set before the first sample is filtered, so
        // the 900 above is never heard.
        lp.setcutoff(250 + 1400 / (1 + t * 30), MUSIC_RATE);
        ph += f / MUSIC_RATE;
        // Short ramps at both ends, 40 samples up and 200 down, keep the note from clicking.
        // Unlike the lead, it ends within its own length.
        double e = (i < 40 ? double(i) / 40 : 1.0) * (i > n - 200 ? double(n - i) / 200 : 1.0);
        m.add(start + i, lp.low(saw(ph)) * e * 0.32, 0.5);
    }
}

void arp(Mix& m, int pitch, long start, double level) {
    double f = notefreq(pitch), ph = 0;
    long n = STEP;
    for (long i = 0; i < n; i++) {
        double t = double(i) / MUSIC_RATE;
        ph += f / MUSIC_RATE;
        double e = (i < 30 ? double(i) / 30 : 1.0) / (1 + t * 25);
        m.add(start + i, square(ph, 0.25) * e * level, 0.75);
    }
}

void kick(Mix& m, long start) {
    double ph = 0;
    for (long i = 0; i < MUSIC_RATE / 4; i++) {
        double t = double(i) / MUSIC_RATE;
        // The pitch drops from 155 toward 45 and passes 100 after 25 ms; this fall makes the
        // thump.
        ph += (45 + 110 / (1 + t * 40)) / MUSIC_RATE;
        m.add(start + i, sinetable(ph) * 0.55 / (1 + t * 14), 0.5);
    }
}

// The noise generator is shared with the hats and carries on from hit to hit. Adding, dropping or
// reordering hits therefore changes the noise of all later ones.
void snare(Mix& m, Noise& n, long start, double gain) {
    OnePole hp(1500, MUSIC_RATE);
    double ph = 0;
    for (long i = 0; i < MUSIC_RATE / 5; i++) {
        double t = double(i) / MUSIC_RATE;
        ph += 190 / MUSIC_RATE;
        double v = hp.high(n.next()) * 0.35 / (1 + t * 30) + sinetable(ph) * 0.2 / (1 + t * 60);
        m.add(start + i, v * gain, 0.55);
    }
}

void hat(Mix& m, Noise& n, long start, double len, double gain) {
    OnePole hp(7000, MUSIC_RATE);
    long count = long(len * MUSIC_RATE);
    for (long i = 0; i < count; i++) {
        double v = hp.high(n.next()) * (1 - double(i) / double(count));
        m.add(start + i, v * gain, 0.35);
    }
}

// `b` is the bar's first sample and `bar` counts from 0 within the section, so the patterns
// restart with each section. The switch places kicks and snares; the fill and the hats follow for
// the styles that have them.
void drums(Mix& m, Noise& noise, Drums style, long b, int bar, bool last) {
    switch (style) {
    case D_FULL:
        kick(m, b);
        kick(m, b + 8 * STEP);
        if (bar % 2) kick(m, b + 6 * STEP);
        snare(m, noise, b + 4 * STEP, 1.0);
        snare(m, noise, b + 12 * STEP, 1.0);
        break;
    case D_HALF:
        kick(m, b);
        if (bar % 4 == 3) kick(m, b + 10 * STEP);
        snare(m, noise, b + 8 * STEP, 1.0);
        break;
    case D_SOFT:
        if (bar % 2 == 0) kick(m, b);
        break;
    case D_HATS:
        if (bar >= 2) kick(m, b), kick(m, b + 8 * STEP);
        break;
    case D_STOMP: // four on the floor, hand claps on the off-beats, no hats
        for (int q = 0; q < 4; q++) kick(m, b + q * 4 * STEP);
        for (int q = 0; q < 4; q++) snare(m, noise, b + (q * 4 + 2) * STEP, 0.4);
        break;
    }
    // Four snares on the last beat, rising in gain through 0.45, 0.60, 0.75 and 0.90. This comes
    // before the return below so that the styles without hats get their fill too.
    if (last) // fill into the next section
        for (int s = 12; s < 16; s++) snare(m, noise, b + s * STEP, 0.45 + 0.15 * (s - 12));
    if (style == D_STOMP || style == D_SOFT) return;
    const bool sixteenths = style == D_FULL && bar % 2 == 1;
    for (int e = 0; e < (sixteenths ? 16 : 8); e++) {
        const long at = b + e * (sixteenths ? 1 : 2) * STEP;
        const double gain = e % 2 ? 0.10 : 0.16;
        // The long hat closes every fourth bar played in eighths. In D_FULL those bars are odd and
        // run in sixteenths, so it is heard only in the D_HATS and D_HALF sections.
        hat(m, noise, at, (bar % 4 == 3 && e == 7 && !sixteenths) ? 0.25 : 0.03,
            gain * (sixteenths ? 0.7 : 1.0));
    }
}

void band(Mix& m, const Section& sec, long b, int bar) {
    const Chord& c = sec.chords[bar];
    if (sec.drums == D_HATS && bar < 2) {
        // the intro opens on the arpeggio alone
    } else if (sec.walking_bass) {
        static const int BASSLINE[8] = {0, 0, 12, 0, 0, 12, 7, 12}; // root, octave and fifth in eighths
        for (int e = 0; e < 8; e++) bass(m, c.root + BASSLINE[e], b + e * 2 * STEP, 2);
    } else {
        // Root, fifth and octave for 8, 6 and 2 sixteenths fill the bar; on Am that is 45, 52, 57.
        bass(m, c.root, b, 8);
        bass(m, c.root + 7, b + 8 * STEP, 6);
        bass(m, c.root + 12, b + 14 * STEP, 2);
    }
    static const int ARP[4] = {0, 1, 2, 1};
    if (sec.drums == D_SOFT) { // the breakdown's arpeggio rings high, in eighths
        for (int e = 0; e < 8; e++) arp(m, c.tones[ARP[e % 4]] + 24, b + e * 2 * STEP, sec.arp);
        return;
    }
    // The second half of the bar repeats the figure an octave up: Am gives 57 60 64 60 twice, then
    // 69 72 76 72 twice.
    for (int s = 0; s < 16; s++) arp(m, c.tones[ARP[s % 4]] + 12 * (s / 8 % 2), b + s * STEP, sec.arp);
}

} // namespace

std::vector<float> rendermusic() {
    Mix m;
    std::vector<double> send(size_t(LOOP), 0.0);
    // The fixed seed makes each run draw the same noise.
    Noise noise(1234);
    long start = 0;
    for (const Section& sec : SECTIONS) {
        long pos = start;
        for (int k = 0; k < sec.notes; k++) {
            const Note& n = sec.tune[k];
            if (n.pitch) {
                lead(m, send, n.pitch, pos, n.len, sec.soft_lead, 1.0, 0.45);
                if (sec.low_voice) lead(m, send, n.pitch - 12, pos, n.len, true, 0.6, 0.6);
            }
            // Rests advance the position too, which is why this stands outside the pitch test.
            pos += long(n.len) * STEP;
        }
        for (int bar = 0; bar < sec.bars; bar++) {
            const long b = start + long(bar) * 16 * STEP;
            band(m, sec, b, bar);
            drums(m, noise, sec.drums, b, bar, bar == sec.bars - 1);
        }
        start += long(sec.bars) * 16 * STEP;
    }
    // Lead echo at three sixteenths, circular so the loop point carries the tail.
    std::vector<double> wet(size_t(LOOP), 0.0);
    long d = 3 * STEP;
    // Each sample adds 0.35 of the echo three sixteenths earlier, so repeats fade as 0.35, 0.12,
    // 0.04. On the first lap the opening samples read the end of `wet` while it is still zero; the
    // later laps feed the finished tail back into the start.
    for (int lap = 0; lap < 3; lap++)
        for (long i = 0; i < LOOP; i++)
            wet[size_t(i)] = send[size_t(i)] + 0.35 * wet[size_t((i - d + LOOP) % LOOP)];
    std::vector<float> out(size_t(LOOP) * 2);
    double top = 0;
    for (long i = 0; i < LOOP; i++) {
        // The dry lead is already in the mix, so it is taken out here and only the repeats are
        // added, a little stronger on the right.
        double echo = wet[size_t(i)] - send[size_t(i)];
        m.l[size_t(i)] += echo * 0.5;
        m.r[size_t(i)] += echo * 0.7;
        for (double v : {m.l[size_t(i)], m.r[size_t(i)]}) top = v > top ? v : -v > top ? -v : top;
    }
    // One gain for both channels keeps the stereo balance and puts the loudest sample at 0.89. A
    // silent mix keeps a gain of 1 instead of dividing by zero.
    double gain = top > 0 ? 0.89 / top : 1;
    for (long i = 0; i < LOOP; i++) {
        double l = m.l[size_t(i)] * gain, r = m.r[size_t(i)] * gain;
        l = l > 1 ? 1 : l < -1 ? -1 : l;
        r = r > 1 ? 1 : r < -1 ? -1 : r;
        out[size_t(i) * 2] = float(l);
        out[size_t(i) * 2 + 1] = float(r);
    }
    return out;
}

// Walks SECTIONS with the same arithmetic as rendermusic(), so starts and lengths match the audio,
// in stereo frames. The name "theme" occurs twice, so it doesn't identify a section.
std::vector<MusicSection> musicsections() {
    std::vector<MusicSection> out;
    long start = 0;
    for (const Section& s : SECTIONS) {
        out.push_back({s.name, start, long(s.bars) * 16 * STEP});
        start += long(s.bars) * 16 * STEP;
    }
    return out;
}

// Returns an empty vector if the encoder rejects the settings; otherwise the whole Ogg stream.
std::vector<uint8_t> makemusic() {
    std::vector<float> pcm = rendermusic();
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, MUSIC_RATE, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Neat Song");
    vorbis_comment_add_tag(&vc, "ARTIST", "TamKolta generator");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b6f6c74); // fixed serial: same input, same bytes
    // Copies the page at once, because its pointers refer to the stream's own buffers, which later
    // calls reuse.
    auto emit = [&](const ogg_page& pg) {
        out.insert(out.end(), pg.header, pg.header + pg.header_len);
        out.insert(out.end(), pg.body, pg.body + pg.body_len);
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page pg;
    while (ogg_stream_flush(&os, &pg)) emit(pg);
    // The samples are interleaved, two to a frame.
    const long frames = long(pcm.size() / 2);
    const long CHUNK = 1024;
    bool eos = false;
    for (long at = 0; !eos;) {
        long n = frames - at < CHUNK ? frames - at : CHUNK;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; i++) {
                buf[0][i] = pcm[size_t(at + i) * 2];
                buf[1][i] = pcm[size_t(at + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, int(n));
            // Once all frames are handed over, n becomes 0 and the next pass takes the other
            // branch: writing zero samples tells the encoder that the input has ended.
            at += n;
        } else
            vorbis_analysis_wrote(&vd, 0);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here; with the bitrate calls in use, finished packets come from
            // vorbis_bitrate_flushpacket below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &pg)) {
                    emit(pg);
                    if (ogg_page_eos(&pg)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) { // the last packets are out; flush what is left
            while (ogg_stream_flush(&os, &pg)) {
                emit(pg);
                if (ogg_page_eos(&pg)) eos = true;
            }
            // Ends the loop even if no page carried the end mark.
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
