/*
 * Parses serve's options, picks a profile, and sets up the simulated clock and machine, carrying
 * on from an earlier run where it can. Clock state persists through the anchor file. If the one
 * left there is plausible, wall time resumes at the later of the requested start and where that
 * run stood, and uptime carries on. Machine state is loaded from state.json under the sysroot. The
 * socket is listened on before the clock is published, and the server loop's result becomes the
 * exit code; bad arguments give 2, and listen or publish failures give 1.
 */
#include "Serve.hpp"

#include "Constants.hpp"
#include "Machine.hpp"
#include "Platform/Clock.hpp"
#include "Platform/MacSimClient.hpp"
#include "Platform/ReadFile.hpp"
#include "Platform/SysRoot.hpp"
#include "Server.hpp"
#include "StartTime.hpp"

#include <cmath>
#include <cstdio>

namespace macsim {

namespace clk = platform::clock;

namespace {

// The whole text must parse. Trailing characters, empty text, infinities, NaN or values outside
// [low, high] fail and leave out untouched; "1.5x" fails.
bool parseNumber(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

// An anchor left by an earlier run of this boot whose times stay far inside
// 64-bit nanoseconds when carried forward; anything else starts afresh.
bool plausible(const clk::Anchor& a) {
    // An anchor whose real time is ahead of the monotonic clock now is refused, as are negative
    // times. Elapsed real time is scaled by the recorded speed: 10 s at speed 60 adds 600
    // simulated seconds to both times before they are checked against the limit.
    long long real = clk::realMonotonicNs();
    if (a.realAnchorNs > real || a.wallAnchorNs < 0 || a.uptimeAnchorNs < 0) return false;
    double elapsed = static_cast<double>(real - a.realAnchorNs) * a.speed;
    return static_cast<double>(a.wallAnchorNs) + elapsed < limits::anchorLimitNs &&
           static_cast<double>(a.uptimeAnchorNs) + elapsed < limits::anchorLimitNs;
}

} // namespace

void usage() {
    std::fputs(
        "usage: macsim serve [--profile NAME] [--speed N] [--percent P] [--plugged|--unplugged] [--temp C]\n"
        "                   [--start TIME]  the clock starts at TIME, not now: 2026-03-14T15:00 (local)\n"
        "                                   or with Z or +09:00 (a restart never goes back)\n"
        "       macsim profiles\n"
        "       macsim status [--json] [--follow]\n"
        "       macsim plug | unplug\n"
        "       macsim set WHAT VALUE        (percent, temp, load, speed, uptime, native-..., see `macsim "
        "set`)\n"
        "       macsim key NAME [HEX]        read a controller key as hex, or write it as a client would\n"
        "       macsim writes [--json]       the controller's write log\n"
        "       macsim calls [--json]        the calls made on macOS's own limit\n"
        "       macsim sleep | wake [--dark]\n"
        "       macsim pause | resume        the clock stands still (time, uptime, battery, timers)\n"
        "                                    or goes on\n"
        "       macsim resume SECONDS        it goes on for that many simulated seconds, then stands\n"
        "       macsim fault NAME [on|off]   (see `macsim fault`)\n"
        "       macsim register BUNDLE [PLIST]   register a bundle's launch daemon (default "
        "com.tovrin.daemon.plist)\n"
        "       macsim unregister BUNDLE [PLIST]\n"
        "       macsim approve [LABEL]       allow registered launch daemons to run, as Login Items does\n"
        "       macsim services [--json]     the launch daemons, their state and process\n"
        "       macsim prompts [--json]      the administrator prompts applications showed\n"
        "       macsim answer allow|cancel|fail   answer the oldest waiting administrator prompt\n"
        "       macsim login-approval on|off login items wait for approval (then `macsim approve`) or not\n"
        "The simulated Mac lives under TOVRIN_SYSROOT (\"/\" when unset).\n",
        stderr);
}

int serve(const std::vector<std::string>& args) {
    std::string profileName(defaultProfile);
    double speed = 1;
    std::optional<clk::WallTime> start;
    MachineOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option without a following value falls to the final else and fails.
        bool hasValue = i + 1 < args.size();
        bool ok = true;
        // Ranges: speed 0.01 to maxSpeed, percent 0 to 100, temp -20 to 99. For --start the
        // assignment itself is tested, so an unparseable time fails.
        if (a == "--profile" && hasValue)
            profileName = args[++i];
        else if (a == "--speed" && hasValue)
            ok = parseNumber(args[++i], 0.01, limits::maxSpeed, speed);
        else if (a == "--start" && hasValue)
            ok = bool(start = startTime(args[++i]));
        else if (a == "--percent" && hasValue)
            ok = parseNumber(args[++i], 0, 100, options.percent);
        else if (a == "--temp" && hasValue)
            ok = parseNumber(args[++i], -20, 99, options.tempC);
        else if (a == "--plugged")
            options.plugged = true;
        else if (a == "--unplugged")
            options.plugged = false;
        else
            ok = false;
        // The first bad or unknown argument stops parsing with the usage text and exit code 2.
        if (!ok) {
            std::fprintf(stderr, "macsim: bad argument \"%s\"\n", a.c_str());
            usage();
            return 2;
        }
    }
    const Profile* profile = findProfile(profileName);
    if (!profile) {
        std::fprintf(stderr, "macsim: no profile \"%s\" (see `macsim profiles`)\n", profileName.c_str());
        return 2;
    }

    // A restarted simulated Mac carries on from the time it had published, so
    // that its clients never see the clock go back, even to a start it was given.
    auto wall = start.value_or(
        std::chrono::time_point_cast<clk::WallTime::duration>(std::chrono::system_clock::now()));
    // Uptime starts at zero unless an earlier anchor carries it on.
    clk::Seconds uptime{0};
    // An unreadable anchor file is decoded as empty text.
    if (auto previous = clk::decode(platform::readRegularFile(clk::anchorFile()).value_or(""));
        previous && plausible(*previous)) {
        long long real = clk::realMonotonicNs();
        // max keeps the clock from going back: a --start earlier than the previous run's time
        // gives way to it.
        wall = std::max(wall, previous->wallAt(real));
        uptime = previous->uptimeAt(real);
    }
    SimClock clock(speed, wall, uptime);
    Machine machine(*profile, options, clock);
    std::string statePath = platform::systemPath("/var/db/macsim/state.json");
    // Parsed with exceptions off, so a missing or malformed state file gives a discarded value
    // rather than a throw.
    machine.load(Json::parse(platform::readRegularFile(statePath).value_or(""), nullptr, false));

    Server server(machine, platform::macsim::socketPath(), statePath);
    if (auto error = server.listen()) {
        std::fprintf(stderr, "macsim: %s\n", error->c_str());
        return 1;
    }
    // Published only after listening succeeds, so a failed start leaves the previous anchor file
    // untouched.
    if (!clock.publish()) {
        std::fprintf(stderr, "macsim: cannot publish the clock at %s\n", clk::anchorFile().c_str());
        return 1;
    }
    std::printf("macsim: %s (%s) on %s, speed %g\n", profile->name.c_str(), profile->productName.c_str(),
                platform::macsim::socketPath().c_str(), speed);
    // Flushed so the start line appears even when stdout is a pipe, before the server loop blocks.
    std::fflush(stdout);
    return server.run();
}

} // namespace macsim
