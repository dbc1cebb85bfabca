// Wire form of the multiplayer game messages: input packets as field deltas against the last
// copy sent to the same receiver (one player's input, or every player's for one tick), chat
// text, the one-byte ready and quit messages, and the master's word that a player has left. Readers take
// untrusted bytes: they check every length first and change nothing when a message does not fit.
#pragma once

#include "game/loop/input.h"
#include "net/net.h"

// First byte of every message.
constexpr uint8 MSG_TICK = 0;    // master -> every slave: every player's input for one tick, sync bytes
constexpr uint8 MSG_SLAVE = 1;   // slave -> master: the slave's input, sync bytes
constexpr uint8 MSG_CHAT = 2;    // any -> every other player: text, no terminator
constexpr uint8 MSG_PICKUP = 3;  // plays the pick-up sound (accepted, never sent)
constexpr uint8 MSG_PEER = 17;   // peer -> every other peer: lag byte, input, sync bytes
constexpr uint8 MSG_READY = 250; // the sender is ready
constexpr uint8 MSG_LEFT = 251;  // master -> every slave: that player (next byte) has left
constexpr uint8 MSG_QUIT = 255;  // the sender quits: nothing more comes from it

// Field flags of one input. In a tick message one nibble per player, bit 3 for both button
// bytes; in slave and peer messages a whole byte, bits 3 and 4 for the low and high byte.
constexpr uint8 FIELD_FWD = 1 << 0;
constexpr uint8 FIELD_SIDE = 1 << 1;
constexpr uint8 FIELD_TURN = 1 << 2;
constexpr uint8 FIELD_BUTTONS = 1 << 3;
constexpr uint8 FIELD_BUTTONS_LO = 1 << 3;
constexpr uint8 FIELD_BUTTONS_HI = 1 << 4;

// Longest chat text one message carries (the typing line holds one less).
constexpr int32 CHAT_TEXT_LIMIT = 160;
constexpr int32 CHAT_TEXT_LIMIT_BYTES = CHAT_TEXT_LIMIT + 1;

// One input as a flag byte and its changed fields against *sent, which becomes cur. Returns
// the bytes written (1..6).
int32 msgputinput(uint8* out, const InputPacket& cur, InputPacket* sent);
// Reads one flag byte and its fields over *pkt (fields not present keep their value). Bytes
// read, or -1 when the flags name a field past the end. Unknown flag bits are ignored.
int32 msggetinput(const uint8* in, int32 length, InputPacket* pkt);

// Slave input: 1, flags, fields, then sync bytes as for the peer message. Returns the length.
int32 msgbuildslave(uint8* out, const InputPacket& cur, InputPacket* sent, const uint8* sync,
                    int32 sync_count, int32* sync_used);
// Peer input: 17, lag, flags, fields, then up to sync_count sync bytes as long as the message
// stays within NET_MESSAGE_LIMIT. *sync_used says how many went in. Returns the length.
int32 msgbuildpeer(uint8* out, uint8 lag, const InputPacket& cur, InputPacket* sent, const uint8* sync,
                   int32 sync_count, int32* sync_used);
// Tick message for `count` players given in list order (order[k] is the player number of
// list position k): 0, (count + 1) / 2 flag nibble bytes, each player's changed fields, then
// sync bytes as for the peer message. latest and sent are indexed by player number.
int32 msgbuildtick(uint8* out, const int32* order, int32 count, const InputPacket* latest, InputPacket* sent,
                   const uint8* sync, int32 sync_count, int32* sync_used);

// Readers: on success they return the offset where the sync bytes start (the message length
// when there are none) and update the packets; -1 leaves everything unchanged.
int32 msgreadslave(const uint8* in, int32 length, InputPacket* pkt);
int32 msgreadpeer(const uint8* in, int32 length, uint8* lag, InputPacket* pkt);
int32 msgreadtick(const uint8* in, int32 length, const int32* order, int32 count, InputPacket* latest);
