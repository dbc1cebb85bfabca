// The 26 sound effects, each synthesised to suit what it accompanies, and the wave bank.
#include "tools/gen/content/sounds.h"

#include "platform/bytes.h"
#include "tools/gen/content/synth.h"

namespace {

// Held as a double for the phase sums: f / R is the fraction of a turn an oscillator at f Hz moves
// on per sample.
const double R = WAVE_RATE;

std::vector<double> blank(double seconds) {
    // The sample count is cut down to a whole number: 0.35 s at 11025 Hz gives 3858 samples.
    return std::vector<double>(size_t(seconds * R), 0.0);
}

// Attack-decay envelope: linear rise over `attack` seconds, then exponential-like fall
// (a power of the remaining time) to silence at the end.
double env(size_t i, size_t n, double attack, double curve = 2) {
    double t = double(i) / R, total = double(n) / R;
    // The first sample is 0 for any positive attack, so a sound starts from silence.
    if (t < attack) return t / attack;
    double rest = 1 - (t - attack) / (total - attack);
    double v = rest;
    // Only the whole part of `curve` counts, as a power: halfway down the fall, 1 gives 0.5, 2
    // gives 0.25 and 3 gives 0.125.
    for (int k = 1; k < int(curve); k++) v *= rest;
    return v;
}

std::vector<double> zipguns() { // a zappy rising zip, three times
    auto s = blank(0.42);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        // `local` is the time since the current zip began, a remainder of t by 0.14: at t = 0.30
        // two zips are done and local is 0.02.
        double t = double(i) / R, local = t - int(t / 0.14) * 0.14;
        double f = 250 + local / 0.14 * 2200;
        // Phase is summed step by step because the pitch keeps changing; computing f * t instead
        // would bend the pitch wrongly and jump at each restart.
        ph += f / R;
        // Two fades multiply here: one empties each zip before the next starts, the other lowers
        // all three toward the end.
        s[i] = 0.55 * square(ph, 0.3) * (1 - local / 0.14) * env(i, s.size(), 0.005, 1);
    }
    return s;
}

std::vector<double> slime() { // squelch and bubbles
    auto s = blank(0.55);
    Noise n(2);
    OnePole lp(300, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        // The sine is shifted to 0..1, so the cutoff swings between 200 and 700 Hz nine times a
        // second. The filter keeps its level while the cutoff moves, so the change makes no click.
        lp.setcutoff(200 + 500 * (0.5 + 0.5 * sinetable(t * 9)), R);
        double v = lp.low(n.next()) * 2.2;
        double bub = t - int(t / 0.11) * 0.11; // bubble pops rising in pitch
        ph += (180 + bub * 5000) / R;
        // A bubble sounds for the first 0.05 s of its 0.11 s slot, climbing from 180 to 430 Hz.
        // The phase runs on through the silent rest.
        v += 0.35 * sinetable(ph) * (bub < 0.05 ? 1 - bub / 0.05 : 0);
        s[i] = v * env(i, s.size(), 0.03, 2);
    }
    return s;
}

// A voice-like cry: a buzzing source through two resonances, with a pitch contour.
std::vector<double> voice(double seconds, double f0, double f1, double formant1, double formant2,
                          double vibrato, uint32_t seed) {
    auto s = blank(seconds);
    Noise n(seed);
    // The high-pass sits at 0.6 of the first formant, so together with low-pass `a` it leaves a
    // band: about 420 to 700 Hz for a formant of 700.
    OnePole a(formant1, R), b(formant2, R), hp(formant1 * 0.6, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        // Here t is the fraction of the sound done, not seconds, so the glide from f0 to f1 fits
        // any length.
        double t = double(i) / double(s.size());
        double f = f0 + (f1 - f0) * t;
        // `vibrato` is a share of the pitch, swinging seven times a second: 0.05 bends it 5% up
        // and down.
        ph += f * (1 + vibrato * sinetable(double(i) / R * 7)) / R;
        double src = saw(ph) + 0.15 * n.next();
        // Each filter may be run just once per sample, since both low() and high() move its state
        // on.
        double v = hp.high(a.low(src)) * 1.6 + b.low(src) * 0.4;
        s[i] = v * env(i, s.size(), 0.02, 2) * 1.4;
    }
    return s;
}

std::vector<double> water() { // pouring water
    auto s = blank(0.7);
    Noise n(4);
    OnePole lp(2500, R), hp(400, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        // Low-pass then high-pass keeps the noise between roughly 400 and 2500 Hz.
        double v = hp.high(lp.low(n.next())) * 0.7;
        // The fractional part of t * 23 restarts 23 times a second; over each gurgle the pitch
        // climbs from 500 to 1400 Hz while the level falls to nothing.
        double g = t * 23 - int(t * 23); // gurgles
        ph += (500 + g * 900) / R;
        v += 0.25 * sinetable(ph) * (1 - g);
        s[i] = v * env(i, s.size(), 0.05, 1);
    }
    return s;
}

std::vector<double> switchclick() { // click, then a clunk
    auto s = blank(0.18);
    Noise n(5);
    OnePole hp(2000, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R, v = 0;
        // There is no overall envelope in this sound, so each part carries its own fade; the click
        // is gone after 12 ms.
        if (t < 0.012) v += hp.high(n.next()) * (1 - t / 0.012);
        if (t > 0.06) {
            double u = t - 0.06;
            // The clunk's pitch drops from 160 Hz to 110 Hz by the time its tone has faded, 0.1 s
            // after it starts.
            ph += (160 - u * 500) / R;
            v += 0.8 * sinetable(ph) * (u < 0.1 ? 1 - u / 0.1 : 0) + (u < 0.01 ? n.next() * 0.5 : 0);
        }
        s[i] = v;
    }
    return s;
}

// Noise through a low-pass falling from `c0` to `c1` Hz, with a rumble tone under it.
std::vector<double> burst(double seconds, double c0, double c1, double rumble, double curve, uint32_t seed) {
    auto s = blank(seconds);
    Noise n(seed);
    OnePole lp(c0, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        lp.setcutoff(c0 + (c1 - c0) * t, R);
        // The rumble slows to half its starting pitch by the end, for example 55 Hz to 27.5 Hz.
        ph += rumble * (1 - 0.5 * t) / R;
        double v = lp.low(n.next()) * 1.8 + (rumble > 0 ? 0.5 * sinetable(ph) : 0);
        s[i] = v * env(i, s.size(), 0.004, curve);
    }
    return s;
}

std::vector<double> crumble() { // a wall giving way: crack, rumble, falling bits
    auto s = burst(0.8, 3000, 200, 55, 2, 6);
    Noise n(66);
    for (int k = 0; k < 14; k++) {
        // Bits start 45 ms apart from 0.12 s, each delayed by 0 to 255 samples taken from the top
        // byte of the noise state. Reading the state does not advance it; the draws for the
        // previous bit did.
        size_t at = size_t((0.12 + 0.045 * k) * R) + (n.state >> 24);
        // Each bit is 200 samples of fading noise added over the rumble; the size test keeps a
        // late one inside the buffer.
        for (size_t i = 0; i < 200 && at + i < s.size(); i++)
            s[at + i] += n.next() * 0.4 * (1 - double(i) / 200);
    }
    return s;
}

std::vector<double> splash() {
    auto s = blank(0.5);
    Noise n(7);
    OnePole hp(900, R), lp(5000, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        double v = hp.high(lp.low(n.next())) * 1.3 * env(i, s.size(), 0.003, 3);
        // Time within the current 0.07 s droplet slot. It has meaning only after 0.12 s, which is
        // why it is used inside the test below.
        double d = t - 0.12 - int((t - 0.12) / 0.07) * 0.07; // droplets
        if (t > 0.12) {
            ph += (700 + d * 9000) / R;
            // The last factor reaches zero at 0.5 s, the length given to blank(); a longer buffer
            // would turn it negative and make the droplets grow again.
            v += 0.3 * sinetable(ph) * (d < 0.03 ? 1 - d / 0.03 : 0) * (1 - t / 0.5);
        }
        s[i] = v;
    }
    return s;
}

std::vector<double> shoot() { // the instant shot landing: crack and ricochet whine
    auto s = blank(0.35);
    Noise n(8);
    OnePole hp(1200, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        double v = t < 0.05 ? hp.high(n.next()) * (1 - t / 0.05) * 1.2 : 0;
        // The whine falls from 2400 Hz to about 1000 Hz at the end of the 0.35 s.
        ph += (2400 - t * 4000) / R;
        v += 0.3 * triangle(ph) * env(i, s.size(), 0.01, 2);
        s[i] = v;
    }
    return s;
}

std::vector<double> growl(double seconds, double f0, double f1, uint32_t seed) {
    auto s = blank(seconds);
    Noise n(seed);
    OnePole lp(900, R), rough(40, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        double f = f0 + (f1 - f0) * t;
        // A 40 Hz low-pass leaves just a slow, weak drift of the noise, so it is scaled up by 8
        // before it bends the pitch.
        double wob = rough.low(n.next()) * 8; // irregular throat flutter
        ph += f * (1 + 0.2 * wob) / R;
        // The square runs at half the pitch, so saw cycles alternate between full level and 0.4,
        // which adds a rough tone an octave below.
        double v = lp.low(saw(ph) * (0.7 + 0.3 * square(ph * 0.5)) + 0.1 * n.next());
        s[i] = v * 2.2 * env(i, s.size(), 0.02, 2);
    }
    return s;
}

std::vector<double> sweep(double seconds, double f0, double f1, int wave, double vib, double vibrate) {
    auto s = blank(seconds);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        double f = f0 + (f1 - f0) * t;
        // `vib` is the depth as a share of the pitch and `vibrate` its rate in Hz: 0.08 and 30
        // shake the pitch by 8% thirty times a second.
        ph += f * (1 + vib * sinetable(double(i) / R * vibrate)) / R;
        // Wave 0 is a sine, 1 a narrow square and any other value a triangle. The square is turned
        // down because it sounds louder at the same peak.
        double v = wave == 0 ? sinetable(ph) : wave == 1 ? square(ph, 0.25) * 0.6 : triangle(ph);
        s[i] = v * 0.8 * env(i, s.size(), 0.004, 2);
    }
    return s;
}

std::vector<double> launch() { // bomb leaves the launcher: thoonk and a puff of air
    auto s = blank(0.35);
    Noise n(13);
    OnePole lp(1500, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        // The tone falls from 150 to 100 Hz over the 0.2 s in which it is heard.
        ph += (150 - t * 250) / R;
        double v = sinetable(ph) * (t < 0.2 ? 1 - t / 0.2 : 0);
        v += lp.low(n.next()) * 0.6 * env(i, s.size(), 0.01, 3);
        s[i] = v;
    }
    return s;
}

std::vector<double> doh() { // empty: a dry click and a falling "bwoop"
    auto s = blank(0.35);
    Noise n(16);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R, v = 0;
        if (t < 0.01) v = n.next() * 0.6;
        if (t > 0.05) {
            double f = t < 0.17 ? 330 : 220;
            ph += f / R;
            // The second note fades over 0.18 s from 0.17 s, ending exactly with the 0.35 s
            // buffer.
            v += 0.5 * square(ph, 0.4) * (t < 0.17 ? 1 : 1 - (t - 0.17) / 0.18);
        }
        s[i] = v;
    }
    return s;
}

std::vector<double> chime(const int* notes, int count, double step, double tail, double bright) {
    // Room for every note's start plus `tail` seconds: four notes 0.05 s apart with a 0.2 s tail
    // take 0.4 s.
    auto s = blank(step * count + tail);
    for (int k = 0; k < count; k++) {
        double f = notefreq(notes[k]);
        size_t at = size_t(step * k * R);
        // Each note rings on to the end of the buffer, so later notes are added over earlier ones.
        for (size_t i = 0; at + i < s.size(); i++) {
            double t = double(i) / R;
            double e = 1 / (1 + t * 18);
            // The overtone is not a whole multiple of the note, which gives a metallic ring. Its
            // level uses e twice, so it dies sooner: after 1/18 s the note is at a half and the
            // overtone's share at a quarter.
            s[at + i] += 0.35 * e * (sinetable(f * t) + bright * sinetable(f * 2.76 * t) * e);
        }
    }
    // The notes' own decay never reaches zero, so this linear fall over the whole sound brings
    // them to silence.
    for (size_t i = 0; i < s.size(); i++) s[i] *= env(i, s.size(), 0.002, 1);
    return s;
}

std::vector<double> fireball() { // monster's fireball: whoosh rising, low roar
    auto s = blank(0.5);
    Noise n(18);
    OnePole lp(400, R), hp(100, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        lp.setcutoff(400 + 2500 * t * (1 - t) * 4 / 4, R);
        ph += (90 + 40 * t) / R;
        double v = hp.high(lp.low(n.next())) * 2 + 0.3 * saw(ph);
        s[i] = v * env(i, s.size(), 0.05, 2);
    }
    return s;
}

std::vector<double> boing() {
    auto s = blank(0.35);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        // The pitch wobbles 24 times a second, by 30% at first and less as the divisor grows, like
        // a spring settling.
        double wob = 1 + 0.3 * sinetable(t * 24) / (1 + t * 12);
        ph += 260 * wob * (1 + t) / R;
        s[i] = 0.8 * sinetable(ph) * env(i, s.size(), 0.002, 2);
    }
    return s;
}

std::vector<double> bullseye() { // small pop against a surface
    auto s = blank(0.15);
    Noise n(21);
    OnePole lp(2200, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        // The pitch drops from 600 to 150 Hz in 0.15 s; at 0.2 s it would reach zero, so a longer
        // sound needs a gentler slope.
        ph += (600 - t * 3000) / R;
        s[i] = (lp.low(n.next()) * 1.2 + 0.5 * sinetable(ph)) * env(i, s.size(), 0.001, 3);
    }
    return s;
}

std::vector<double> warp() { // shimmering rise of two detuned tones with sparkles
    auto s = blank(0.85);
    Noise n(23);
    OnePole hp(3000, R);
    double a = 0, b = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        // Squaring t makes the rise slow at first and then steep, from 200 to 1600 Hz, three
        // octaves.
        double f = 200 * (1 + 7 * t * t);
        a += f / R;
        // The 1.3% offset makes the two tones beat, faster as they rise: 2.6 times a second at 200
        // Hz, about 21 at 1600 Hz.
        b += f * 1.013 / R;
        double v = 0.4 * (sinetable(a) + sinetable(b)) * (0.6 + 0.4 * sinetable(double(i) / R * 14));
        v += hp.high(n.next()) * 0.25 * t;
        s[i] = v * env(i, s.size(), 0.15, 2);
    }
    return s;
}

std::vector<double> doormotor() { // heavy door on its runners: hum, grind, end clunk
    auto s = blank(1.1);
    Noise n(24);
    OnePole lp(500, R), lp2(120, R);
    double ph = 0, ph2 = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / R;
        ph += 55 / R;
        // Half a hertz off the octave of 55, so the two hums drift against each other and the
        // drone does not stand still.
        ph2 += 110.5 / R;
        double v = 0.3 * square(ph, 0.5) + 0.15 * saw(ph2);
        v = lp.low(v) * 1.8 + lp2.low(n.next()) * 1.5;
        double e = t < 0.08 ? t / 0.08 : t > 0.95 ? 0 : 1;
        if (t > 0.95) v = 0;
        s[i] = v * e;
        if (t > 0.95) { // end stop
            double u = t - 0.95;
            // The comparison counts as 1 or 0, limiting the noise to the first 20 ms of the clunk.
            // The fade over 0.15 s ends at 1.1 s, the buffer's length, so the two must change
            // together.
            s[i] += (0.7 * sinetable(u * 70) + 0.4 * n.next() * (u < 0.02)) * (1 - u / 0.15);
        }
    }
    return s;
}

// Creaking hinge: stick-slip pulses at a wandering rate, through a resonance.
std::vector<double> creak(double seconds, double f0, double f1, bool slam, uint32_t seed) {
    auto s = blank(seconds);
    Noise n(seed);
    OnePole lp(1800, R), hp(300, R), wander(3, R);
    double ph = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / double(s.size());
        double f = (f0 + (f1 - f0) * t) * (1 + wander.low(n.next()) * 12);
        double last = ph;
        ph += f / R;
        // A single-sample pulse is made whenever the phase enters a new whole turn, so at 35 Hz
        // and 11025 samples a second about one sample in 315 is a pulse.
        double pulse = (long long)ph != (long long)last ? 1.0 : 0.0;
        double v = hp.high(lp.low(pulse * 3 + 0.05 * n.next()));
        s[i] = v * 0.9 * env(i, s.size(), 0.05, 1);
    }
    if (slam) {
        OnePole thud(300, R);
        // The slam fills the last 0.18 s. The sound must be longer than that, or this unsigned
        // subtraction wraps round.
        size_t at = s.size() - size_t(0.18 * R);
        for (size_t i = 0; at + i < s.size(); i++) {
            double u = double(i) / R;
            // Added after the envelope, so the thud keeps its full force while the creak under it
            // drops to 0.3.
            s[at + i] =
                s[at + i] * 0.3 + (0.9 * sinetable(u * 80) + thud.low(n.next()) * 1.5) * (1 - u / 0.18);
        }
    }
    return s;
}

} // namespace

std::vector<GenWave> makewaves() {
    // MIDI note numbers: a rising C major chord, C E G C, starting at about 1046.5 Hz.
    static const int PICKUP[] = {84, 88, 91, 96};
    static const int TARGET[] = {88, 100};
    std::vector<GenWave> w;
    // drive > 0 saturates softly after a first normalisation: louder bodies, same peak
    auto add = [&](const char* name, std::vector<double> s, double drive = 0) {
        dcblock(s);
        if (drive > 0) {
            // The curve below maps 1 to 1, so the peak must be 1 first. With drive 2, a sample of
            // 0.5 becomes 1.5 / 2 = 0.75.
            normalise(s, 1.0);
            for (double& v : s) v = v * (1 + drive) / (1 + drive * (v < 0 ? -v : v));
            // A lopsided wave is squashed unevenly, which brings back a constant offset.
            dcblock(s);
        }
        normalise(s, 0.94);
        w.push_back({name, tounsigned8(s)});
    };
    // The order of these calls is the order of the waves in the bank. Noise seeds are fixed, so
    // each run gives the same samples.
    add("zipguns.wav", zipguns());
    add("slime.wav", slime(), 2);
    add("ouch.wav", voice(0.28, 210, 130, 700, 1800, 0.02, 3), 2);
    add("water.wav", water());
    add("switch.wav", switchclick(), 2);
    // The file name does not describe the sound: this is the crumbling wall.
    add("hello.wav", crumble(), 3);
    add("splash.wav", splash(), 2);
    add("shoot.wav", shoot(), 3);
    add("hurt.wav", growl(0.35, 110, 70, 9), 2);
    add("mondie.wav", growl(1.0, 150, 35, 10), 2);
    add("blowup.wav", burst(1.1, 2500, 80, 45, 2, 11), 3);
    add("shoot2.wav", sweep(0.25, 1600, 300, 1, 0, 0));
    add("shoot3.wav", launch());
    add("shoot4.wav", sweep(0.45, 380, 950, 2, 0.08, 30));
    add("death.wav", voice(0.95, 420, 140, 900, 2400, 0.05, 15), 2);
    add("doh.wav", doh());
    add("getstuff.wav", chime(PICKUP, 4, 0.05, 0.2, 0.3), 1);
    add("monshoot.wav", fireball(), 2);
    add("bouncy.wav", boing());
    add("niceshot.wav", chime(TARGET, 2, 0.09, 0.5, 0.8), 1);
    add("bullseye.wav", bullseye(), 3);
    add("iseeyou.wav", growl(0.7, 60, 150, 22), 2);
    add("warp.wav", warp());
    add("updowndr.wav", doormotor());
    add("opendoor.wav", creak(0.75, 35, 70, false, 25), 6);
    add("closdoor.wav", creak(0.65, 70, 40, true, 26), 3);
    return w;
}

std::vector<uint8_t> wavebankfile(const std::vector<GenWave>& waves) {
    std::vector<uint8_t> out;
    // The bank opens with a zero word and the wave count, followed by one 32-byte record per wave:
    // 16 bytes of name and four 32-bit words.
    appendle32(out, 0);
    appendle32(out, uint32_t(waves.size()));
    for (const GenWave& w : waves) {
        char name[16] = {};
        // Short names are padded with zeros; a name of 16 characters or more fills the field and
        // has no terminator.
        for (size_t i = 0; i < w.name.size() && i < 16; i++) name[i] = w.name[i];
        out.insert(out.end(), name, name + 16);
        appendle32(out, uint32_t(w.samples.size()));
        appendle32(out, 0); // loop start
        appendle32(out, 0); // loop length: the game's effects are one-shots
        appendle32(out, 0);
    }
    // No offsets are stored, so the samples must follow in the same order as the records; a reader
    // finds a wave by adding up the lengths before it.
    for (const GenWave& w : waves) out.insert(out.end(), w.samples.begin(), w.samples.end());
    return out;
}

std::vector<uint8_t> wavfile(const GenWave& w) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    size_t pad = w.samples.size() & 1;
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. The pad byte counts here but not in the data size, so 3 samples
    // give 40 and 3.
    appendle32(out, uint32_t(36 + w.samples.size() + pad));
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    appendle32(out, 16);
    out.push_back(1); // PCM
    out.push_back(0);
    out.push_back(1); // mono
    out.push_back(0);
    appendle32(out, WAVE_RATE);
    // Bytes per second, equal to the sample rate because a mono 8-bit frame is one byte.
    appendle32(out, WAVE_RATE);
    out.push_back(1); // block align
    out.push_back(0);
    out.push_back(8); // bits
    out.push_back(0);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    appendle32(out, uint32_t(w.samples.size()));
    out.insert(out.end(), w.samples.begin(), w.samples.end());
    // RIFF chunks take an even number of bytes; the filler is the silence value.
    if (pad) out.push_back(128);
    return out;
}
