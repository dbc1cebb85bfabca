// A small deterministic synthesiser for the sound effects and the music: table oscillators,
// noise, envelopes and one-pole filters, in plain double arithmetic (no library maths at
// run time, so every build makes the same samples).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

const double PI = 3.14159265358979323846;

double sinetable(double phase); // phase in turns, any value
double square(double phase, double duty = 0.5);
double saw(double phase);
double triangle(double phase);

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    double next(); // -1..1
};

struct OnePole { // low-pass; the high-pass is input minus low-pass
    double y = 0, a = 0;
    OnePole(double cutoff, double rate);
    double low(double x) { return y += (x - y) * a; }
    double high(double x) { return x - low(x); }
    void setcutoff(double cutoff, double rate);
};

// Frequency of a MIDI note number: 440 Hz at 69, by an exact table of semitone ratios.
double notefreq(int note);

// Removes any constant offset (a gentle high-pass near 20 Hz at 11025 Hz).
void dcblock(std::vector<double>& s);

// Scales to the given peak and fades the first and last few samples so nothing clicks.
void normalise(std::vector<double>& s, double peak);

// Unsigned 8-bit samples, 128 silence, from -1..1 doubles with clipping.
std::vector<uint8_t> tounsigned8(const std::vector<double>& s);
