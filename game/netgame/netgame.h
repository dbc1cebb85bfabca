// The multiplayer game protocol on top of the transport: sending each sampled input (master,
// slave and peer forms), receiving every message into the input FIFO as far as it has room,
// the sync check that compares the random seeds of every machine tick by tick, the ready
// handshake before the first tick, chat, the hand-over of the head of the connection list, and
// players who leave, fall silent or never come.
#pragma once

#include "game/loop/input.h"
#include "game/netgame/netmsg.h"
#include "net/net.h"

// ---- Sync check -------------------------------------------------------------------------------

// Own and received seed bytes kept per player; bytes are numbered by the tick that made them,
// from 0 at the start of play, so the k-th byte of every machine is compared with each other.
constexpr int32 SYNC_RING = 1024;

extern uint8 sync_history[SYNC_RING];                    // own bytes, by tick mod SYNC_RING
extern int32 sync_count;                                 // own bytes recorded
extern uint8 peer_sync_history[PLAYER_LIMIT][SYNC_RING]; // received bytes per sender
extern int32 peer_sync_count[PLAYER_LIMIT];              // bytes received per sender
extern int32 sync_compared[PLAYER_LIMIT];                // bytes compared per sender
extern int32 sync_sent[PLAYER_LIMIT];                    // own bytes sent per channel (below)
extern uint8 sync_differs[PLAYER_LIMIT]; // the last compared stretch with this player differed
extern uint8 out_of_sync;                // set while any player's last compared stretch differed

// Empties every ring and count (a new game).
void syncringsreset();
// After each tick of a multiplayer game: the own sync byte.
void netsyncrecord(uint8 seed_byte);
// The own bytes not yet sent to a player, at most room of them, into out: their count. A master
// sends the same bytes to every slave, so its channel is its own number; a slave's is the head.
int32 syncunsent(int32 channel, uint8* out, int32 room);
// Marks that many more own bytes as sent on the channel.
void syncmarksent(int32 channel, int32 count);
// Bytes received from a player, appended and compared.
void syncreceived(int32 from, const uint8* bytes, int32 count);
// Compares every player's received bytes with the own ones as far as both go.
void synccompare();

// ---- Players ----------------------------------------------------------------------------------

// Ready messages counted per player (the own one counts the own sends).
extern uint8 ready_count[PLAYER_LIMIT];
// Tick messages applied, and input messages (slave or peer) applied per sender, since the start.
extern int32 tick_messages_applied;
extern int32 inputs_applied[PLAYER_LIMIT];
// Players who left the game (PLAYER_QUIT or PLAYER_LOST, 0 while playing). In a master/slave
// game the master plays them on idle. In a peer-to-peer game one who said goodbye plays its
// last packets and idle after them, padded by the loop; one who fell silent ends the game, as
// nobody knows which of its packets the others got.
constexpr uint8 PLAYER_QUIT = 1;
constexpr uint8 PLAYER_LOST = 2;
extern uint8 player_left[PLAYER_LIMIT];
// The game has ended for this machine (the message says why); no more ticks or samples.
extern uint8 net_game_over;

// Silences: "Waiting for player N..." after NET_QUIET_MS, and after NET_SILENCE_LIMIT_MS a
// master drops the slave (it plays on idle), a slave or a peer-to-peer player ends the game.
// A game waiting NET_STALL_NOTICE_MS for a player's packets also says it waits for that player.
constexpr int32 NET_QUIET_MS = 2000;
constexpr int32 NET_STALL_NOTICE_MS = 1000;
constexpr int32 NET_SILENCE_LIMIT_MS = 8000;
// How long a player leaving waits for the acknowledgement of its goodbye.
constexpr int32 NET_QUIT_WAIT_MS = 1000;
// How long the message that ended the game stays up before the program ends.
constexpr int32 NET_OVER_SHOW_MS = 3000;

// The status line's message (chat, players, hand-over) and the time it stays up to, in timer
// ticks.
extern char net_message[CHAT_TEXT_LIMIT_BYTES];
extern int32 net_message_length;
extern int32 net_message_deadline;

// Starts the network from the command line's network words: the transport and the wait for
// missing peers on a screen of its own, then netgamebegin. 0, or -1 when the player quit
// during the wait (the caller shuts down and ends with 0). With no network words it only
// clears multiplayer.
int netgamestart(int argc, const char* const* argv);
// After the transport is connected: multiplayer, net_mode and a fresh protocol state.
void netgamebegin();
// Forgets the sync rings, ready counters, counts, departures and messages (a new game).
void netgamereset();
// The start of play: every player's silence starts afresh.
void netgameplay();
// Forgets the goodbye and the watch's state (netgamereset calls it).
void netleavereset();

// Receives and applies every waiting message (multiplayer only). A message that would push a
// packet into a full FIFO column stays with the transport until the column has room.
void netprocess();
// Applies one message from a player; unknown, short or misdirected messages change nothing.
void netapply(int32 from, const uint8* bytes, int32 length);
// Master: a departed slave plays idle from the tick after its last packet has been played.
void netslaveidle(int32 player);
// Whether the FIFO can take the packets a message from that player would push.
bool netfiforoom(int32 from);
// The sampler's send (multiplayer only): kind MSG_TICK (master: every player's latest input to
// every slave), MSG_SLAVE (slave to the head) or MSG_PEER (peer to every other peer). The
// sampler stores the packet afterwards.
void netsendinput(int kind, const InputPacket* local);
// End of every tick (multiplayer only): the one player holding the master button becomes head
// of the list.
void masterhandover();

// Once per pass of the loop (multiplayer only): silences, departures noticed by the transport
// and the waiting message; after the game has ended, the time until the program ends. True
// while the game goes on.
bool netwatch();
// The game has ended for this machine: the message stays on screen.
void netgameend(const char* text);
// A player has left (how: PLAYER_QUIT or PLAYER_LOST): shown when text is given, and handled as
// the mode needs (see player_left).
void netplayerleft(int32 player, uint8 how, const char* text);
// Says goodbye (the quit message to every player still here) and waits up to wait_ms for
// every message to them to be acknowledged. Once per game.
void netgamequit(int32 wait_ms);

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
// paced by the messages instead of the clock, until `ticks` ticks have run, then the goodbye.
struct NetScriptRun {
    const InputPacket* script;
    int32 count;
    int32 ticks;
    int32 deadline_ms;   // the run gives up after this long
    int32 pace_ms;       // at least this long between two samples (0: as fast as the game allows)
    int32 quit_at;       // leave after this many samples instead of finishing (0: never)
    void (*each_pass)(); // called once per pass of the run (tests); may be null
};
// How a scripted run ended.
constexpr int NET_RUN_DONE = 0;    // every tick ran: the hash is the world's after `ticks` ticks
constexpr int NET_RUN_ENDED = 1;   // the game ended first (the message says why)
constexpr int NET_RUN_LEFT = 2;    // this machine left after quit_at samples
constexpr int NET_RUN_TIMEOUT = 3; // the deadline came first
// Returns the world hash after `ticks` ticks (or as the world stands when the run ended
// otherwise). Messages shown on screen are printed as they appear, and "playing as player N of
// M" once the ready handshake is over.
uint64 netscriptedrun(const NetScriptRun& run, int* outcome);
