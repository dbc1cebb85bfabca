// The audio feed's ring of blocks between the mixer and the sound device.
#include "platform/windows/plain/winplain.h"

// Keeps count of which ring blocks the device holds: audiofeedtake offers the next block,
// audiofeedqueued marks it held and moves on, and audiofeeddone frees it.
int audiofeedinit(AudioFeed* feed, int32 rate) {
    *feed = AudioFeed{};
    if (rate < 4000 || rate > 192000) return -1;
    int32 frames = 256;
    while (frames < 4096 && frames * 50 < rate) frames *= 2;
    // At 44100 the loop above stops at 1024 frames, and this one at 4 blocks, since 4096000 is no
    // longer below 3528000.
    int32 blocks = 2;
    while (blocks < AUDIO_BLOCK_LIMIT && (int64)blocks * frames * 1000 < (int64)rate * 80) blocks++;
    feed->blocks = blocks;
    feed->block_frames = frames;
    return 0;
}

int32 audiofeedtake(const AudioFeed* feed) {
    if (feed->blocks <= 0 || feed->held[feed->next_fill]) return -1;
    return feed->next_fill;
}

void audiofeedqueued(AudioFeed* feed, int32 block) {
    // A block queued out of turn or twice is ignored, which keeps queued equal to the number of
    // held blocks.
    if (block != feed->next_fill || feed->held[block]) return;
    feed->held[block] = 1;
    feed->queued++;
    feed->next_fill = (feed->next_fill + 1) % feed->blocks;
}

void audiofeeddone(AudioFeed* feed, int32 block) {
    if (block < 0 || block >= feed->blocks || !feed->held[block]) return;
    feed->held[block] = 0;
    feed->queued--;
}
