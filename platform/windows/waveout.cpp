// Sound output on Windows through waveOut: 16-bit stereo blocks at the asked rate, filled by the
// mixing callback on a feeder thread of this file and handed to the device in ring order.
// The Windows header first: the others build on it.
#include "platform/windows/winform.h"

#include <mmsystem.h>

#include <cstdio>
#include <vector>

#include "platform/windows/plain/winplain.h"

namespace {

// Plays sound by keeping a ring of prepared waveOut blocks filled from the caller's mixing
// callback. wopen sizes the ring, opens the device, prepares the headers and starts the feeder
// thread. That thread runs feedloop, which takes back finished blocks, mixes into free ones and
// writes them to the device. wlock and wunlock let other code keep the callback from running while
// it changes what the callback reads. wclose stops the thread first and then takes the device
// down.
HWAVEOUT device;
HANDLE done_event; // the device signals it whenever it gives a block back
HANDLE feeder;
volatile LONG stopping;
CRITICAL_SECTION mix_lock;
// The lock is initialised at the first wopen and kept through later closes and opens.
int32 lock_ready;
AudioMixFn mix_fn;
void* mix_user;
AudioFeed feed;
WAVEHDR headers[AUDIO_BLOCK_LIMIT];
// One buffer for the whole ring; the headers point into it, so it must not be resized while the
// device is open.
std::vector<int16_t> samples;
char driver_text[] = "waveOut";

void seterror(const char* what, MMRESULT r) {
    char text[MAXERRORLENGTH] = "";
    waveOutGetErrorTextA(r, text, sizeof text);
    snprintf(waveout_audio.error, sizeof waveout_audio.error, "%s (%s)", what, text);
}

DWORD WINAPI feedloop(LPVOID) {
    while (!stopping) {
        for (int32 i = 0; i < feed.blocks; i++)
            if (feed.held[i] && (headers[i].dwFlags & WHDR_DONE)) audiofeeddone(&feed, i);
        int32 b;
        while (!stopping && (b = audiofeedtake(&feed)) >= 0) {
            WAVEHDR& h = headers[b];
            EnterCriticalSection(&mix_lock);
            mix_fn(mix_user, reinterpret_cast<int16_t*>(h.lpData), feed.block_frames);
            LeaveCriticalSection(&mix_lock);
            // A held block with this flag set counts as given back, so the flag has to be clear
            // before the block is queued.
            h.dwFlags &= ~WHDR_DONE;
            if (waveOutWrite(device, &h, sizeof h) != MMSYSERR_NOERROR) {
                h.dwFlags |= WHDR_DONE; // the device refused it: try again at the next turn
                break;
            }
            audiofeedqueued(&feed, b);
        }
        // The time limit gives a refused write another try even when no block comes back to signal
        // the event.
        WaitForSingleObject(done_event, 20);
    }
    return 0;
}

void wclose() {
    if (!device) return;
    InterlockedExchange(&stopping, 1);
    if (feeder) {
        SetEvent(done_event);
        // The caller must not hold the mix lock: the feeder may be waiting for it, and this wait
        // has no limit.
        WaitForSingleObject(feeder, INFINITE);
        CloseHandle(feeder);
        feeder = nullptr;
    }
    // Makes the device give back the blocks it still holds; they cannot be unprepared, nor the
    // device closed, while queued. The feeder has ended by now, so no new block follows.
    waveOutReset(device);
    for (int32 i = 0; i < feed.blocks; i++)
        if (headers[i].dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(device, &headers[i], sizeof headers[i]);
    waveOutClose(device);
    device = nullptr;
    if (done_event) CloseHandle(done_event);
    done_event = nullptr;
}

int wopen(int rate, AudioMixFn mix, void* user) {
    wclose();
    if (!lock_ready) {
        InitializeCriticalSection(&mix_lock);
        lock_ready = 1;
    }
    if (audiofeedinit(&feed, rate) != 0) {
        snprintf(waveout_audio.error, sizeof waveout_audio.error, "unsupported rate %d", rate);
        return -1;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = (DWORD)rate * 4;
    done_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    MMRESULT r = waveOutOpen(&device, WAVE_MAPPER, &format, (DWORD_PTR)done_event, 0, CALLBACK_EVENT);
    if (r != MMSYSERR_NOERROR) {
        // The other functions take a null device to mean closed.
        device = nullptr;
        seterror("no audio device", r);
        CloseHandle(done_event);
        done_event = nullptr;
        return -1;
    }
    mix_fn = mix;
    mix_user = user;
    samples.assign((size_t)feed.blocks * (size_t)feed.block_frames * 2, 0);
    for (int32 i = 0; i < feed.blocks; i++) {
        WAVEHDR& h = headers[i];
        h = WAVEHDR{};
        // With 1024 frames a block is 2048 samples or 4096 bytes, so block 1 starts at sample
        // 2048.
        h.lpData = reinterpret_cast<LPSTR>(&samples[(size_t)i * (size_t)feed.block_frames * 2]);
        h.dwBufferLength = (DWORD)feed.block_frames * 4;
        waveOutPrepareHeader(device, &h, sizeof h);
        h.dwFlags |= WHDR_DONE;
    }
    // Cleared before the thread starts, since an earlier wclose leaves it at 1 and feedloop would
    // end at once.
    InterlockedExchange(&stopping, 0);
    feeder = CreateThread(nullptr, 0, feedloop, nullptr, 0, nullptr);
    if (!feeder) {
        snprintf(waveout_audio.error, sizeof waveout_audio.error, "no feeder thread");
        wclose();
        return -1;
    }
    SetThreadPriority(feeder, THREAD_PRIORITY_TIME_CRITICAL);
    return 0;
}

void wlock() {
    // Before the first wopen the lock is not initialised, so with no device it is left untouched.
    if (device) EnterCriticalSection(&mix_lock);
}

void wunlock() {
    if (device) LeaveCriticalSection(&mix_lock);
}

const char* wdriver() {
    return device ? driver_text : "";
}

const char* wversion() {
    return "waveOut";
}

// The feeder thread does the mixing, so there is nothing to pull.
int wpull(int16_t*, int) {
    return 0;
}

} // namespace

AudioForm waveout_audio = {wopen, wlock, wunlock, wclose, wdriver, wversion, wpull, {}};
