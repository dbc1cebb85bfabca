// Sound effects: the start-up messages, the voice slots and their replacement rule.
#include "game/sound/sound.h"

#include <algorithm>

#include "engine/geometry/geometry.h"
#include "game/sound/music.h"
#include "game/sound/soundbank.h"
#include "game/sound/soundlog.h"
#include "platform/audio.h"

// Plays waves by name through the mixer, keeping each started sound's handle in a table of slots.
// soundplay finds the wave in the bank, converts the pitch to a frequency, takes a silent or
// reclaimed slot and stores the handle mixerplay returns. It does nothing until soundinit has
// opened the output, and soundshutdown takes everything down again, music first and bank last.
bool sound_ready = false;
bool music_enabled = false;
int voice_slots[VOICE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {
// The slot for a new sound: the first one that is silent; when all play, the one among 1..15
// whose sound is furthest along (slot 0 only when none of them has moved yet), cut short.
int chooseslot() {
    for (int s = 0; s < VOICE_SLOTS; s++)
        if (!mixerplaying(voice_slots[s])) return s;
    int best = 0, best_pos = 0;
    for (int s = 1; s < VOICE_SLOTS; s++) {
        int pos = mixerposition(voice_slots[s]);
        if (pos > best_pos) best = s, best_pos = pos;
    }
    // The stopped sound moves to a fading tail, so its mixer channel is free for the mixerplay
    // that follows.
    mixerstop(voice_slots[best]);
    return best;
}
} // namespace

void soundinit(int music, int rate) {
    if (sound_ready) return;
    rate = std::clamp(rate, SOUND_RATE_MIN, SOUND_RATE_MAX);
    music_enabled = music != 0;
    soundprintf("Initialising sound mixer...\n");
    soundprintf("Mixer version: %.02f\n", MIXER_VERSION);
    soundprintf("Output layer: %s\n", audioversion());
    soundprintf("Samplerate: %d hz\n", rate);
    if (mixeropen(rate) == 0) {
        soundprintf("... Success\n");
        sound_ready = true;
    } else {
        soundprintf("... Failure: Error initializing output device: %s\n", audioerror());
    }
    const char* driver = audiodriver();
    soundprintf("Using mixer \"%s\" output driver\n", *driver ? driver : "No Sound");
    int loaded = soundbankload("WAVES.KWV");
    if (loaded >= 0) soundprintf("Loaded %d waves\n", loaded);
    std::fill(voice_slots, voice_slots + VOICE_SLOTS, -1);
    // Set even when the output failed to open: musicupdate returns at once while no music plays.
    audio_pump_hook = musicupdate;
}

void soundplay(const char* name, int pitch, int volume, int32_t, int32_t, int) {
    if (!sound_ready || !name) return;
    int w = wavefind(name);
    if (w < 0 || !waves[w].sample.data) return;
    // Pitch 8192 gives 8192 * 11025 / 4096 = 22050 Hz; 64 bits keep the product from overflowing.
    int64_t frequency = (int64_t)pitch * WAVE_RATE / PITCH_NORMAL;
    if (frequency <= 0) return;
    frequency = std::min<int64_t>(frequency, (int64_t)WAVE_RATE * 64);
    int slot = chooseslot();
    int handle = mixerplay(waves[w].sample, (int)frequency, volume);
    if (handle < 0) return;
    voice_slots[slot] = handle;
}

int basepitch() {
    return (krandom() & 127) + 4032;
}

void soundplayflat(const char* name, int pitch, int a, int b) {
    // 30 and 20 give 300, which is clamped to 255.
    int64_t volume = (int64_t)a * b / 2;
    soundplay(name, pitch, (int)std::clamp<int64_t>(volume, 0, MIXER_VOLUME_MAX), 0, 0, 0);
}

void soundshutdown() {
    musicclose();
    if (audio_pump_hook == musicupdate) audio_pump_hook = nullptr;
    // The mixer closes before the bank is freed, because its voices read samples straight from the
    // bank's memory.
    if (sound_ready) mixerclose();
    sound_ready = false;
    soundbankfree();
    std::fill(voice_slots, voice_slots + VOICE_SLOTS, -1);
}
