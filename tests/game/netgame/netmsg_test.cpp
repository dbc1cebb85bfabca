// Input messages on the wire: field deltas against the last copy sent, the flag layouts of
// the slave, peer and tick forms, sync bytes up to the message limit, and readers that refuse
// a message whose flags name bytes it does not hold, changing nothing.
#include "game/netgame/netmsg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8>;

InputPacket packet(int f, int s, int t, int b) {
    return InputPacket{int8(f), int8(s), int8(t), 0, uint16(b)};
}

bool same(const InputPacket& a, const InputPacket& b) {
    return a.move_fwd == b.move_fwd && a.move_side == b.move_side && a.move_turn == b.move_turn &&
           a.buttons == b.buttons;
}

TEST(NetMsg, SlaveDeltaCarriesOnlyChangedFields) {
    struct Case {
        InputPacket sent, cur;
        Bytes want;
    };
    const std::vector<Case> cases = {
        {packet(0, 0, 0, 0), packet(0, 0, 0, 0), {MSG_SLAVE, 0}},
        {packet(0, 0, 0, 0), packet(-5, 0, 7, 0), {MSG_SLAVE, FIELD_FWD | FIELD_TURN, 0xFB, 7}},
        {packet(1, 2, 3, 0x1234), packet(1, 2, 3, 0x1235), {MSG_SLAVE, FIELD_BUTTONS_LO, 0x35}},
        {packet(1, 2, 3, 0x1234), packet(1, 2, 3, 0xA234), {MSG_SLAVE, FIELD_BUTTONS_HI, 0xA2}},
        {packet(0, 0, 0, 0), packet(-128, 127, -1, 0xFFFF), {MSG_SLAVE, 31, 0x80, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        uint8 out[NET_MESSAGE_LIMIT];
        InputPacket sent = c.sent;
        const int32 n = msgbuildslave(out, c.cur, &sent, nullptr, 0, nullptr);
        EXPECT_EQ(Bytes(out, out + n), c.want);
        EXPECT_TRUE(same(sent, c.cur));
        // The receiver holds what was sent last; the delta brings it to the new packet.
        InputPacket got = c.sent;
        EXPECT_EQ(msgreadslave(out, n, &got), n);
        EXPECT_TRUE(same(got, c.cur));
    }
    // The slave's sync bytes follow its fields; the reader says where they start.
    uint8 out[NET_MESSAGE_LIMIT];
    InputPacket sent{};
    const uint8 sync[3] = {7, 8, 9};
    int32 used = 0;
    const int32 n = msgbuildslave(out, packet(2, 0, 0, 0), &sent, sync, 3, &used);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{MSG_SLAVE, FIELD_FWD, 2, 7, 8, 9}));
    EXPECT_EQ(used, 3);
    InputPacket got{};
    EXPECT_EQ(msgreadslave(out, n, &got), 3);
}

TEST(NetMsg, PeerMessageCarriesLagThenSyncBytesWithinTheLimit) {
    uint8 out[NET_MESSAGE_LIMIT];
    InputPacket sent{};
    uint8 sync[300];
    for (int i = 0; i < 300; i++) sync[i] = uint8(i);
    int32 used = -1;
    const int32 n = msgbuildpeer(out, 0xFE, packet(3, 0, 0, 0), &sent, sync, 300, &used);
    EXPECT_EQ(n, NET_MESSAGE_LIMIT);
    EXPECT_EQ(used, NET_MESSAGE_LIMIT - 4);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{MSG_PEER, 0xFE, FIELD_FWD, 3, 0}));
    uint8 lag = 0;
    InputPacket got{};
    EXPECT_EQ(msgreadpeer(out, n, &lag, &got), 4);
    EXPECT_EQ(lag, 0xFE);
    EXPECT_EQ(got.move_fwd, 3);
}

TEST(NetMsg, TickMessageNibblesFollowTheListOrder) {
    InputPacket latest[PLAYER_LIMIT] = {}, sent[PLAYER_LIMIT] = {};
    const int32 order[3] = {2, 0, 1};
    uint8 out[NET_MESSAGE_LIMIT];
    // Nothing changed: 1 type byte and 2 flag bytes, then the sync bytes.
    const uint8 sync[2] = {0xAA, 0xBB};
    int32 used = 0;
    int32 n = msgbuildtick(out, order, 3, latest, sent, sync, 2, &used);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{MSG_TICK, 0, 0, 0xAA, 0xBB}));
    EXPECT_EQ(used, 2);

    latest[2] = packet(9, 0, 0, 0);      // list position 0: low nibble of byte 1
    latest[0] = packet(0, 0, 0, 0x0100); // position 1: high nibble, both button bytes
    latest[1] = packet(0, -1, 0, 0);     // position 2: low nibble of byte 2, high stays 0
    n = msgbuildtick(out, order, 3, latest, sent, nullptr, 0, nullptr);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{MSG_TICK, 0x81, 0x02, 9, 0x00, 0x01, 0xFF}));

    InputPacket got[PLAYER_LIMIT] = {};
    EXPECT_EQ(msgreadtick(out, n, order, 3, got), n);
    for (int p = 0; p < 3; p++) EXPECT_TRUE(same(got[p], latest[p])) << p;
}

TEST(NetMsg, ShortMessagesChangeNothing) {
    InputPacket latest[PLAYER_LIMIT] = {}, sent[PLAYER_LIMIT] = {};
    const int32 order[2] = {0, 1};
    latest[0] = packet(1, 2, 3, 0x0405);
    latest[1] = packet(6, 7, 8, 0x090A);
    uint8 tick[NET_MESSAGE_LIMIT];
    const int32 tick_n = msgbuildtick(tick, order, 2, latest, sent, nullptr, 0, nullptr);
    uint8 peer[NET_MESSAGE_LIMIT];
    InputPacket none{};
    const int32 peer_n = msgbuildpeer(peer, 1, latest[0], &none, nullptr, 0, nullptr);
    uint8 slave[NET_MESSAGE_LIMIT];
    none = {};
    const int32 slave_n = msgbuildslave(slave, latest[0], &none, nullptr, 0, nullptr);

    const InputPacket marker = packet(-7, -7, -7, 0x7777);
    for (int32 len = 0; len < tick_n; len++) {
        InputPacket got[PLAYER_LIMIT];
        for (InputPacket& g : got) g = marker;
        EXPECT_EQ(msgreadtick(tick, len, order, 2, got), -1) << len;
        EXPECT_TRUE(same(got[0], marker) && same(got[1], marker)) << len;
    }
    for (int32 len = 0; len < peer_n; len++) {
        InputPacket got = marker;
        uint8 lag = 99;
        EXPECT_EQ(msgreadpeer(peer, len, &lag, &got), -1) << len;
        EXPECT_TRUE(same(got, marker));
        EXPECT_EQ(lag, 99);
    }
    for (int32 len = 0; len < slave_n; len++) {
        InputPacket got = marker;
        EXPECT_EQ(msgreadslave(slave, len, &got), -1) << len;
        EXPECT_TRUE(same(got, marker));
    }
    // A list naming a player outside the table is refused before anything is written.
    const int32 bad[2] = {0, PLAYER_LIMIT};
    InputPacket got[PLAYER_LIMIT] = {};
    EXPECT_EQ(msgreadtick(tick, tick_n, bad, 2, got), -1);
    EXPECT_TRUE(same(got[0], InputPacket{}));
}

} // namespace
