// The message store: one 4 MiB ring shared by the queued outgoing and the held incoming
// messages, each kept as a uint16 length and its bytes. Slots hold absolute positions, so a
// message that the ring has since written over is recognised instead of read as garbage.
#include "net/netlocal.h"

#include <cstdlib>
#include <cstring>

#include "platform/bytes.h"

uint64 netstoreput(NetEndpoint* ep, const uint8* bytes, int32 length) {
    if (!ep->store) {
        ep->store = static_cast<uint8*>(std::malloc(size_t(NET_STORE_SIZE)));
        if (!ep->store) return 0;
        ep->store_head = 1;
    }
    uint64 need = uint64(length) + 2;
    uint64 offset = ep->store_head % uint64(NET_STORE_SIZE);
    // A message that would not fit before the end starts again at offset 1.
    if (offset + need > uint64(NET_STORE_SIZE)) ep->store_head += uint64(NET_STORE_SIZE) - offset + 1;
    uint64 position = ep->store_head;
    uint8* at = ep->store + position % uint64(NET_STORE_SIZE);
    writele16(at, uint32(length));
    std::memcpy(at + 2, bytes, size_t(length));
    ep->store_head += need;
    return position;
}

int32 netstoreget(NetEndpoint* ep, uint64 position, uint8* out) {
    if (!ep->store || position == 0 || ep->store_head > position + uint64(NET_STORE_SIZE)) return -1;
    const uint8* at = ep->store + position % uint64(NET_STORE_SIZE);
    int32 length = readle16(at);
    if (out) std::memcpy(out, at + 2, size_t(length));
    return length;
}
