// The multiplayer game protocol on top of the transport: sending each sampled input (master,
// slave and peer forms), receiving every message into the input FIFO, the sync check that
// compares the random seeds of two machines tick by tick, the ready handshake before the first
// tick, chat, and the hand-over of the head of the connection list.
#pragma once

#include "game/loop/input.h"
#include "game/netgame/netmsg.h"
#include "net/net.h"

constexpr int32 SYNC_RING = 256;

// Sync check: low bytes of the random seed after each tick, own and received, in rings.
extern uint8 sync_history[SYNC_RING];
extern uint8 peer_sync_history[SYNC_RING];
extern int32 sync_write, peer_sync_write; // next write positions, mod 256
extern int32 sync_compare;                // next position to compare
extern int32 sync_send;                   // next own byte to send
extern uint8 out_of_sync;                 // nonzero while the last compared stretch differed

// Ready messages counted per player (the own one counts the own sends).
extern uint8 ready_count[PLAYER_LIMIT];
// Tick messages applied, and input messages (slave or peer) applied per sender, since the start.
extern int32 tick_messages_applied;
extern int32 inputs_applied[PLAYER_LIMIT];

// The status line's message (chat, hand-over) and the time it stays up to, in timer ticks.
extern char net_message[CHAT_TEXT_LIMIT_BYTES];
extern int32 net_message_length;
extern int32 net_message_deadline;

// Starts the network from the command line's network words: the transport and the wait for
// missing peers, then netgamebegin. 0, or -1 when the player quit during the wait (the caller
// shuts down and ends with 0). With no network words it only clears multiplayer.
int netgamestart(int argc, const char* const* argv);
// After the transport is connected: multiplayer, net_mode and a fresh protocol state.
void netgamebegin();
// Forgets the sync rings, ready counters, counts and messages (a new game).
void netgamereset();
// Empties both sync rings and their positions (a new game or a new map).
void syncringsreset();

// Receives and applies every waiting message (multiplayer only).
void netprocess();
// Applies one message from a player; unknown, short or misdirected messages change nothing.
void netapply(int32 from, const uint8* bytes, int32 length);
// The sampler's send (multiplayer only): kind MSG_TICK (master: every player's latest input to
// every slave), MSG_SLAVE (slave to the head) or MSG_PEER (peer to every other peer). The
// sampler stores the packet afterwards.
void netsendinput(int kind, const InputPacket* local);
// After each tick of a multiplayer game: the own sync byte.
void netsyncrecord(uint8 seed_byte);
// Compares the stretch of both rings not compared yet.
void synccompare();
// End of every tick (multiplayer only): the one player holding the master button becomes head
// of the list.
void masterhandover();

// Ready handshake: send the own ready message once; whether every needed counter has caught up.
void readysend();
bool readydone();
// The ready screen until readydone (Escape or a quit request ends the program).
void waitforplayers();

// Chat typing from the keyboard queue while chat_typing is set (called by inputread).
void chattype();
// The typed line so far.
extern char chat_line[CHAT_TEXT_LIMIT_BYTES];
extern int32 chat_line_length;
extern uint8 chat_started; // the typing in progress has begun reading the keyboard queue
// Shows a message on the status line for `ticks` timer ticks.
void netshowmessage(const char* text, int32 length, int32 ticks);
// Clears the typed line, the typing flag and the message (map preparation).
void netmessagereset();

// The headless scripted run of a multiplayer game: the local player's packets from the script,
// paced by the messages instead of the clock, until `ticks` ticks have run or the deadline (ms)
// has passed, then on while the others may still need this machine. Returns the world hash
// after `ticks` ticks; *ok is false when the deadline came first.
uint64 netscriptedrun(const InputPacket* script, int32 count, int32 ticks, int32 deadline_ms, bool* ok);
