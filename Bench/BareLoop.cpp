// The floor the charge service's idle cost is measured against: a bare epoll
// loop with the service's two timers (the 12 s heartbeat and the 20 s
// statistics tick), run at the simulated Mac's speed, doing nothing else.
// Usage: bench_bare_loop SPEED SECONDS
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

int periodicTimer(double simulatedSeconds, double speed) {
    int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    auto ns = static_cast<long long>(simulatedSeconds / speed * 1e9);
    itimerspec spec{};
    spec.it_interval = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    spec.it_value = spec.it_interval;
    ::timerfd_settime(fd, 0, &spec, nullptr);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    double speed = std::atof(argv[1]);
    double seconds = std::atof(argv[2]);
    if (!(speed > 0) || !(seconds > 0)) return 2;
    int loop = ::epoll_create1(EPOLL_CLOEXEC);
    for (double every : {12.0, 20.0}) {
        epoll_event event{EPOLLIN, {}};
        event.data.fd = periodicTimer(every, speed);
        ::epoll_ctl(loop, EPOLL_CTL_ADD, event.data.fd, &event);
    }
    int end = periodicTimer(seconds * speed, speed);
    epoll_event stop{EPOLLIN, {}};
    stop.data.fd = end;
    ::epoll_ctl(loop, EPOLL_CTL_ADD, end, &stop);
    for (;;) {
        epoll_event ready[4];
        int n = ::epoll_wait(loop, ready, 4, -1);
        for (int i = 0; i < n; ++i) {
            if (ready[i].data.fd == end) return 0;
            std::uint64_t expirations;
            if (::read(ready[i].data.fd, &expirations, sizeof expirations) < 0) return 1;
        }
    }
}
