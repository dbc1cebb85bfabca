// Loopback ports, transport totals and lag counters for the network benchmarks.
#include "bench/common/netbench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "net/net.h"

// Binding to port 0 lets the system choose a free port, which getsockname reads back. The socket
// is closed so the caller can bind the port itself; the system may then offer it again, hence the
// check against taken.
int32 benchfreeport(const std::vector<int32>& taken) {
    for (;;) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
        close(fd);
        int32 p = ntohs(a.sin_port);
        if (std::find(taken.begin(), taken.end(), p) == taken.end()) return p;
    }
}

void benchnetclose(int32 players, int64& bytes, int64& datagrams) {
    for (int32 k = 0; k < players; k++) {
        // The statistics and the shutdown act on the selected player, and the totals must be read
        // before the shutdown. They are added to, so callers can sum several runs.
        netselect(k);
        bytes += net_stats.bytes_sent;
        datagrams += net_stats.datagrams_sent;
        netshutdown();
    }
    netselect(0);
}

void benchlagcounters(benchmark::State& state, std::vector<double>& lag) {
    std::sort(lag.begin(), lag.end());
    double mean = 0;
    for (double v : lag) mean += v;
    state.counters["lag_mean_ticks"] = lag.empty() ? 0 : mean / double(lag.size());
    // With 1000 samples this is index 990; the index stays below the size.
    state.counters["lag_p99_ticks"] = lag.empty() ? 0 : lag[lag.size() * 99 / 100];
    state.counters["lag_max_ticks"] = lag.empty() ? 0 : lag.back();
}
