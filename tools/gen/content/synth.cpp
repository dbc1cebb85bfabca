// Deterministic synthesis helpers.
#include "tools/gen/content/synth.h"

#include <cstddef>

namespace {

// Sine over one turn by an odd polynomial on the quarter wave (error below 1e-6).
double sinequarter(double x) { // x in 0..0.25 turns
    double t = x * 2 * PI, t2 = t * t;
    // The sine's power series up to the eleventh power, nested so that each divisor is the next
    // pair of factorial factors: 2*3, 4*5, up to 10*11.
    return t * (1 - t2 / 6 * (1 - t2 / 20 * (1 - t2 / 42 * (1 - t2 / 72 * (1 - t2 / 110)))));
}

double frac(double p) {
    long long i = (long long)p;
    double f = p - double(i);
    // The cast cuts toward zero, so a negative phase leaves a negative rest: -0.25 becomes 0.75.
    return f < 0 ? f + 1 : f;
}

} // namespace

double sinetable(double phase) {
    double p = frac(phase);
    if (p < 0.25) return sinequarter(p);
    if (p < 0.5) return sinequarter(0.5 - p);
    // The other quarters are mirrored or negated onto the first: phase 0.6 gives minus the sine at
    // 0.1.
    if (p < 0.75) return -sinequarter(p - 0.5);
    return -sinequarter(1 - p);
}

double square(double phase, double duty) {
    return frac(phase) < duty ? 1.0 : -1.0;
}
double saw(double phase) {
    return frac(phase) * 2 - 1;
}
double triangle(double phase) {
    double p = frac(phase);
    return p < 0.5 ? p * 4 - 1 : 3 - p * 4;
}

double Noise::next() {
    // The unsigned product wraps modulo 2^32 by design; read as signed and divided by 2^31 it
    // gives -1 up to just under 1.
    state = state * 1664525u + 1013904223u;
    return double(int32_t(state)) / 2147483648.0;
}

OnePole::OnePole(double cutoff, double rate) {
    setcutoff(cutoff, rate);
}
void OnePole::setcutoff(double cutoff, double rate) {
    // a = 1 - e^(-2 pi fc / rate), by its series (fc well below the rate)
    double w = 2 * PI * cutoff / rate;
    // The shortened series fails for large w (4 would give -4), so cutoffs above about a third of
    // the rate all get a = 2/3.
    if (w > 2) w = 2;
    a = w - w * w / 2 + w * w * w / 6 - w * w * w * w / 24;
    if (a > 1) a = 1;
    if (a < 0) a = 0;
}

double notefreq(int note) {
    static const double SEMI[12] = {1.0,
                                    1.0594630943592953,
                                    1.122462048309373,
                                    1.189207115002721,
                                    1.2599210498948732,
                                    1.3348398541700344,
                                    1.4142135623730951,
                                    1.4983070768766815,
                                    1.5874010519681994,
                                    1.681792830507429,
                                    1.7817974362806785,
                                    1.8877486253633868};
    int rel = note - 69;
    // Octaves round down, keeping `semi` in 0..11: note 60 gives rel -9, oct -1, semi 3, so 440 *
    // 1.1892 / 2 = 261.6 Hz.
    int oct = rel >= 0 ? rel / 12 : -((-rel + 11) / 12);
    int semi = rel - oct * 12;
    double f = 440.0 * SEMI[semi];
    for (; oct > 0; oct--) f *= 2;
    for (; oct < 0; oct++) f /= 2;
    return f;
}

void dcblock(std::vector<double>& s) {
    double px = 0, py = 0;
    for (double& v : s) {
        double y = v - px + 0.989 * py;
        // The raw input must be saved before v is overwritten, since the next step needs it.
        px = v;
        py = y;
        v = y;
    }
}

void normalise(std::vector<double>& s, double peak) {
    double top = 0;
    for (double v : s) top = v > top ? v : -v > top ? -v : top;
    // Silent or empty input is left alone, avoiding a division by zero.
    if (top <= 0) return;
    double g = peak / top;
    // Sounds under 64 samples fade over half their length, so the two fades do not overlap.
    size_t fade = s.size() < 64 ? s.size() / 2 : 24;
    for (size_t i = 0; i < s.size(); i++) {
        double e = 1;
        if (i < fade) e = double(i) / double(fade);
        if (s.size() - 1 - i < fade) e = double(s.size() - 1 - i) / double(fade);
        s[i] *= g * e;
    }
}

std::vector<uint8_t> tounsigned8(const std::vector<double>& s) {
    std::vector<uint8_t> out(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        double v = s[i] * 127.0;
        if (v > 127) v = 127;
        if (v < -128) v = -128;
        // Rounds to nearest, halves away from zero; a plain cast would pull both signs toward
        // silence.
        long r = v >= 0 ? long(v + 0.5) : -long(-v + 0.5);
        out[i] = uint8_t(r + 128);
    }
    return out;
}
