// Music: one Ogg Vorbis stream read through the file layer (so it may live inside a group file),
// decoded ahead on the main thread into the mixer's stream ring, looping back to its start.
#pragma once

extern bool music_playing;
// The piece starts over when it ends (on by default); off, it plays through once and stops.
extern bool music_loop;
// Share of full scale the music plays at: about 10 dB under the effects, so they stay clear.
constexpr float MUSIC_GAIN = 0.3f;

// Opens the stream when music is enabled, the output is open and no stream is open yet.
void musicopen(const char* name);
// Starts the open stream, unless it already plays.
void musicplay();
// Stops the stream if it plays; a later musicplay starts it from the beginning.
void musicstop();
// Decodes ahead as far as the ring has room; runs from the platform's event pump.
void musicupdate();
// Stops and closes the stream, giving back its file handle.
void musicclose();
