// The sampler, the FIFO, the tick driver, local prediction and the main loop.
#include "game/loop/loop.h"

#include <algorithm>

#include "console/console.h"
#include "engine/geometry/clip.h"
#include "engine/geometry/geometry.h"
#include "game/actors/actor.h"
#include "game/loop/interp.h"
#include "game/loop/record.h"
#include "game/loop/saveload.h"
#include "game/loop/savestate.h"
#include "game/loop/testseams.h"
#include "game/netgame/netgame.h"
#include "game/player/player.h"
#include "game/player/playermove.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "platform/keys.h"

// Samples input at a fixed rate, queues it per player and runs the game in ticks that each consume
// one packet from every player. gameloopstep drives it: inputsample sends or stores the own
// packet, predictstep moves the own view ahead, tickadvance runs the ticks that are ready, and a
// frame is drawn if due. The FIFO indices are shared by all of these and wrap at 256, fifo_done
// marking the next tick and fifo_end each player's next free slot. After each tick predictcheck
// compares the prediction with the real player. loopreset must run before play, once the players
// are placed.
int32 sample_clock, last_sample_clock, game_clock, tick_count;
uint8 sampling_enabled;
InputPacket input_fifo[FIFO_SIZE][PLAYER_LIMIT];
int32 fifo_end[PLAYER_LIMIT];
int32 fifo_done;
InputPacket latest_input[PLAYER_LIMIT];
InputPacket current_input[PLAYER_LIMIT];
InputPacket last_sent_local;
InputPacket last_sent[PLAYER_LIMIT];
int8 peer_lag[PLAYER_LIMIT];
int32 lag_smoothed[PLAYER_LIMIT];
int32 view_player;
PredictState predict;
int32 predict_done;
PredictEntry predict_history[FIFO_SIZE];

namespace {

// Timer ticks of missed samples the sampler makes up at most (half a second).
constexpr int32 SAMPLE_CATCHUP_LIMIT = TIMER_RATE / 2;

// clockticks at the previous tick, from which chasecameraclock takes its time step.
int32 chase_clock_prev;

void chasecameraclock() {
    // A load sets the clock back: that one step is no time at all, not a pull of the camera in.
    const int32 dt = std::max(0, clockticks - chase_clock_prev);
    if (chase_distance >= 0) {
        // The camera takes 64 timer ticks to move out fully, as 64 * 1024 = 65536. The 64-bit sum
        // cannot overflow before the limit is applied.
        chase_distance = (int32)std::min<int64>((int64)chase_distance + (int64)dt * 1024, 65536);
        const int32 k = key_down[KEY_LSHIFT] || key_down[KEY_RSHIFT] ? 8 : 4;
        if (key_down[KEY_KP0]) chase_angle -= dt * k;
        if (key_down[KEY_KPPERIOD]) chase_angle += dt * k;
    }
    chase_clock_prev = clockticks;
}

// Peer-to-peer: run ticks only while this machine is ahead of the other by more than the
// smoothed lag, nudging the sample clock toward the master's pace. Players who left neither
// pace nor hold the game.
void runpeerticks() {
    // o is the first other player still present, whose lag sets how far to run; pacer is the first
    // present player in connection order, whose pace the rest follow. They can be the same player.
    int32 o = -1, pacer = -1;
    for (int32 p = connect_head; p >= 0 && p < PLAYER_LIMIT; p = connect_next[p]) {
        if (p != my_player && player_left[p]) continue;
        if (pacer < 0) pacer = p;
        if (p != my_player && o < 0) o = p;
    }
    if (o < 0) {
        while (tickready()) tickadvance();
        return;
    }
    const int32 x = peer_lag[o] - fifo_end[o] + fifo_end[my_player] + 2;
    // A running average that gives the new value one eighth of the weight, scaled by 256. It
    // settles near x * 256, so the shift by 9 below makes the lead about half of x. From 0 with x
    // = 8 the first result is 256, whose lead of 0 is raised to 1.
    lag_smoothed[o] = (lag_smoothed[o] * 7 + ((x & 255) * 256)) >> 3;
    const int32 lead = std::max(lag_smoothed[o] >> 9, 1);
    while (((fifo_end[my_player] - fifo_done) & 255) > lead) {
        if (!tickready()) return;
        if (my_player != pacer) {
            // The difference to the pacer is centred on 128, so that it survives the wrap at 256
            // and one step either way is tolerated. Being 3 ahead gives 131, and the sample clock
            // moves up to delay the next sample; being 3 behind gives 125 and brings it forward.
            const int32 d = (fifo_end[my_player] - (uint8)peer_lag[pacer] - fifo_end[pacer] - 128) & 255;
            if (d > 129) sample_clock++;
            if (d < 127) sample_clock--;
        }
        tickadvance();
    }
}

void savedgamekeys() {
    if (chat_typing) return;
    if (key_down[KEY_LSHIFT] && key_down[KEY_RSHIFT] && key_down[KEY_R]) {
        // Each of these keys is cleared before its action, so one press does not start it again on
        // the next pass.
        key_down[KEY_R] = 0;
        gameplayback();
    }
    const bool ctrl = key_down[KEY_LCTRL] || key_down[KEY_RCTRL];
    if (ctrl && key_down[KEY_L]) {
        key_down[KEY_L] = 0;
        gameload();
        statusbarredraw(view_player);
    }
    if (ctrl && key_down[KEY_S]) {
        key_down[KEY_S] = 0;
        gamesave();
    }
}

} // namespace

bool predicting() {
    return multiplayer && (net_mode == 1 || my_player != connect_head);
}

int32 framefraction() {
    // 21845 is a third of 65536, one timer tick of the three in a game tick. The result may pass
    // 65536 when the next sample is late, and it is 0 if the clock was set back.
    return (int32)std::clamp<int64>(((int64)clockticks - last_sample_clock) * 21845, 0, 0x7fffffff);
}

// A peer-to-peer player who said goodbye plays idle once its own packets have run out.
static bool padded(int32 p) {
    return multiplayer && net_mode == 1 && p != my_player && player_left[p] == PLAYER_QUIT;
}

// Equal indices mean an empty column. A column holding 256 packets would look the same, which is
// why the limits on stored packets must stay below FIFO_SIZE.
bool tickready() {
    for (int32 p = connect_head; p >= 0; p = connect_next[p])
        if (fifo_end[p] == fifo_done && !padded(p)) return false;
    return true;
}

void fifopush() {
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) {
        // latest_input is not cleared, so a player with nothing new repeats the previous packet
        // and the columns grow together.
        input_fifo[fifo_end[p]][p] = latest_input[p];
        fifo_end[p] = (fifo_end[p] + 1) & (FIFO_SIZE - 1);
    }
    last_sample_clock = clockticks;
}

void inputsample() {
    if (!sampling_enabled || (int64)clockticks < (int64)sample_clock + TICK_CLOCKS) return;
    // After a long stall (a hung machine, a debugger) the samples it missed are not made up in
    // a burst: nobody was at the keys, and the others would only wait for the burst.
    if (multiplayer && (int64)clockticks - sample_clock > SAMPLE_CATCHUP_LIMIT)
        sample_clock = clockticks - TICK_CLOCKS;
    // Advancing by a fixed step rather than to clockticks lets later passes make up short delays,
    // one sample a call. It happens before the returns below, so a sample given up there is not
    // made up.
    sample_clock += TICK_CLOCKS;
    netprocess();
    if (multiplayer && net_game_over) return;
    const int32 me = my_player;
    // The game waits for somebody: the own packets stop before they could fill the column.
    if (((fifo_end[me] - fifo_done) & (FIFO_SIZE - 1)) >= FIFO_LEAD_LIMIT) return;
    InputPacket local;
    inputread(&local);
    if (net_mode == 1 && multiplayer) {
        netsendinput(MSG_PEER, &local);
        last_sent_local = local;
        // A peer stores its own packet at once, without waiting for the others; fifopush is not
        // used in this mode.
        input_fifo[fifo_end[me]][me] = local;
        fifo_end[me] = (fifo_end[me] + 1) & (FIFO_SIZE - 1);
        last_sample_clock = clockticks;
        return;
    }
    // A slave just sends its packet; its own FIFO column is not written here.
    if (me != connect_head && multiplayer) {
        netsendinput(MSG_SLAVE, &local);
        last_sent_local = local;
        return;
    }
    latest_input[me] = local;
    if (multiplayer) {
        netsendinput(MSG_TICK, &local);
    } else if (player_count >= 2) {
        const int32 other = connect_next[me] >= 0 ? connect_next[me] : connect_head;
        keypadpacket(&latest_input[other]);
    }
    fifopush();
}

// Call only when tickready() holds, since the packets at fifo_done are taken without a further
// check.
void tickadvance() {
    tick_count++;
    for (int32 p = connect_head; p >= 0; p = connect_next[p])
        if (fifo_end[p] == fifo_done && padded(p)) {
            input_fifo[fifo_done][p] = InputPacket{};
            // Exactly one idle packet is added, enough for this tick; the next tick pads again.
            fifo_end[p] = (fifo_done + 1) & (FIFO_SIZE - 1);
        }
    for (int p = 0; p < PLAYER_LIMIT; p++) current_input[p] = input_fifo[fifo_done][p];
    fifo_done = (fifo_done + 1) & (FIFO_SIZE - 1);
    // Taken before anything moves, so the byte describes the world as the previous tick left it.
    if (multiplayer) (syncrecord_hook ? syncrecord_hook : netsyncrecord)(statesyncbyte());
    // The previous values must be saved before playermove changes them, or frames would have
    // nothing to interpolate from.
    for (Player& pl : players) {
        pl.prev_x = pl.x, pl.prev_y = pl.y, pl.prev_z = pl.z;
        pl.prev_horizon = pl.horizon, pl.prev_zoom = pl.zoom, pl.prev_sector = pl.sector;
    }
    interpsavesprites(tick_count);
    for (Player& pl : players) pl.prev_angle = pl.angle;
    interpsaveprevious();
    if (player_count <= 2 && record_enabled == 1) recordtick();
    game_clock += 3;
    statusbarflight();
    chasecameraclock();
    for (int32 p = connect_head; p >= 0; p = connect_next[p]) {
        playermove(p);
        pickupitemsaround(p);
    }
    animatevalues();
    sectoreffects();
    actorsadvance();
    // Runs after the players have moved and fifo_done has advanced, as it compares this tick's
    // result with the prediction made for it.
    predictcheck();
    masterhandover();
}

// Needs a stored packet at predict_done, so callers loop until it reaches the own fifo_end. It
// works on a copy of the movement state and leaves the real player's position alone.
void predictstep() {
    const int32 me = my_player;
    const InputPacket in = input_fifo[predict_done][me];
    const Player& pl = players[me];
    MoveState m{predict.x,       predict.y,     predict.z,     predict.vel_z,
                predict.horizon, predict.angle, predict.sector};
    // The own body still stands at the confirmed position and must not block the predicted walk.
    if (pl.body >= 0) sprites[pl.body].flags &= ~SPR_BLOCK;
    walkstep(m, in, pl.flight_deadline);
    unstick(&m.x, &m.y, &m.z, &m.sector, 128, 1024, 1024, 1);
    if (pl.body >= 0) sprites[pl.body].flags |= SPR_BLOCK;
    // Keep the real tick's scratch results: prediction must not disturb the game.
    const int32 saved[4] = {clip_ceil_z, clip_ceil_hit, clip_floor_z, clip_floor_hit};
    clipheights(m, pl.body);
    turnstep(m, in);
    lookstep(m, in);
    bool inslime;
    const int64 g = goalheight(m, &inslime);
    verticalstep(m, in, g, pl.health >= 0, pl.flight_deadline > game_clock);
    clip_ceil_z = saved[0], clip_ceil_hit = saved[1], clip_floor_z = saved[2], clip_floor_hit = saved[3];
    predict = PredictState{m.x, m.y, m.z, m.vel_z, m.horizon, m.angle, m.sector};
    // Stored under the index of the packet that produced it, which is how predictcheck finds the
    // entry for a finished tick.
    predict_history[predict_done] = PredictEntry{m.x, m.y, m.z, m.horizon, m.angle};
    predict_done = (predict_done + 1) & (FIFO_SIZE - 1);
}

void predictcheck() {
    if (!predicting()) return;
    const int32 me = my_player;
    const Player& pl = players[me];
    // fifo_done already points past the tick just run, hence the step back; 0 wraps to 255.
    const PredictEntry& e = predict_history[(fifo_done - 1) & (FIFO_SIZE - 1)];
    if (e.x == pl.x && e.y == pl.y && e.z == pl.z && e.horizon == pl.horizon && e.angle == pl.angle) return;
    // On a mismatch the prediction restarts from the real player and replays the packets not yet
    // run: with fifo_done 40 and fifo_end 43 it repeats 40, 41 and 42.
    predict = PredictState{pl.x, pl.y, pl.z, pl.vel_z, pl.horizon, pl.angle, pl.sector};
    predict_done = fifo_done;
    while (predict_done != fifo_end[me]) predictstep();
}

void loopreset() {
    sample_clock = last_sample_clock = game_clock = tick_count = 0;
    fifo_done = predict_done = 0;
    for (int p = 0; p < PLAYER_LIMIT; p++) {
        fifo_end[p] = 0;
        latest_input[p] = current_input[p] = last_sent[p] = InputPacket{};
        peer_lag[p] = 0;
        lag_smoothed[p] = 0;
    }
    last_sent_local = InputPacket{};
    for (auto& row : input_fifo)
        for (InputPacket& in : row) in = InputPacket{};
    // The prediction starts from the player's current place, so the players must be set up before
    // this call.
    const Player& pl = players[my_player];
    predict = PredictState{pl.x, pl.y, pl.z, 0, pl.horizon, pl.angle, pl.sector};
    for (PredictEntry& e : predict_history) e = PredictEntry{};
}

void gameloopstep() {
    if (pumpevents() && quit_requested) {
        // A close request is turned into a held Escape, so it ends the loop the same way as the
        // key.
        key_down[KEY_ESCAPE] = 1;
        quit_requested = 0;
    }
    inputsample();
    osdrunqueued();
    // Packets just sampled are predicted before the frame is drawn, so the own view answers
    // without waiting for the tick.
    if (predicting())
        while (predict_done != fifo_end[my_player]) predictstep();
    // inputsample reaches its own netprocess call only when a sample is due; this one handles
    // messages on every pass.
    netprocess();
    // A game that has ended runs no more ticks; its message stays up until the program ends.
    if (netwatch()) {
        savedgamekeys();
        if (net_mode == 1 && multiplayer)
            runpeerticks();
        else
            while (tickready()) tickadvance();
    }
    if (framedue()) drawframe(view_player, framefraction());
}

void gameloop() {
    while (!key_down[KEY_ESCAPE]) gameloopstep();
}
