// The control command: what people and scripts use to drive the simulated Mac.
#include "Constants.hpp"
#include "Platform/Hex.hpp"
#include "Platform/MacSimClient.hpp"
#include "Platform/SMCDriver.hpp"
#include "Record.hpp"
#include "Requests.hpp"
#include "Serve.hpp"
#include "StatusText.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace macsim {

using Json = nlohmann::json;
namespace client = platform::macsim;

namespace {

// Set only by the SIGINT and SIGTERM handlers installed in follow; volatile sig_atomic_t lets the
// loop see a change made inside a handler.
volatile std::sig_atomic_t interrupted = 0;

// Prints the socket path on failure, so callers only need to return an error code.
std::optional<client::Connection> connect() {
    auto c = client::Connection::open();
    if (!c) std::fprintf(stderr, "macsim: no simulated Mac listens on %s\n", client::socketPath().c_str());
    return c;
}

// Sends one request and reports a refusal; the reply when it was done.
std::optional<Json> ask(const Json& request, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto c = connect();
    if (!c) return std::nullopt;
    // The wait bounds how long request blocks; sleep passes limits::sleepReplyWait in place of the
    // ten-second default.
    auto reply = c->request(request, wait);
    if (!reply) {
        std::fprintf(stderr, "macsim: no answer\n");
        return std::nullopt;
    }
    // A reply that arrived but is not ok is a refusal: its "error" text is printed, or "refused"
    // when it has none.
    if (!client::ok(reply)) {
        std::fprintf(stderr, "macsim: %s\n", reply->value("error", std::string("refused")).c_str());
        return std::nullopt;
    }
    return reply;
}

// Exit status 0 when the request was done, 1 for no connection, no answer or a refusal.
int simple(const Json& request) {
    return ask(request) ? 0 : 1;
}

// Prints the status, waits up to a second for an event, and repeats until a signal arrives, the
// connection closes or a status request fails; all three return 0, and only a failed connect or
// subscribe returns 1.
int follow(bool json) {
    auto c = connect();
    // Power events only: a subscriber to "system" counts as registered for
    // sleep, is waited for and stopped, and a watcher must not hold up a sleep.
    if (!c || !client::ok(c->request({{"op", "subscribe"}, {"topics", {"power"}}}))) return 1;
    // The handlers only set the flag; the loop notices it at its next test.
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    // The first print is the multi-line statusText, every later round the one-line statusLine.
    bool first = true;
    while (!interrupted && !c->closed()) {
        auto reply = c->request({{"op", "status"}});
        if (!reply || !client::ok(reply)) break;
        const Json& s = (*reply)["status"];
        if (json)
            std::printf("%s\n", s.dump().c_str());
        else
            std::printf("%s\n", first ? statusText(s).c_str() : statusLine(s).c_str());
        std::fflush(stdout);
        first = false;
        // Wake at the next event or after a second, whichever comes first.
        pollfd p{c->fd(), POLLIN, 0};
        ::poll(&p, 1, 1000);
        // The events are discarded; they serve only to wake the loop, which then asks for the
        // whole status again.
        c->takeEvents();
    }
    return 0;
}

// Writes a key through the controller's user client, as the charge service does.
int writeKey(const std::string& name, const std::string& hex) {
    // Undecodable text, no bytes or more than record::maxValueSize bytes is a usage error, code 2,
    // while a failing controller gives 1.
    auto bytes = platform::hex::decode(hex);
    if (!bytes || bytes->empty() || bytes->size() > record::maxValueSize) {
        std::fprintf(stderr, "macsim: \"%s\" is not 1 to 32 bytes of hex\n", hex.c_str());
        return 2;
    }
    platform::smc::Connection conn = 0;
    if (auto status = platform::smc::open(conn); status != platform::kIOReturnSuccess) {
        std::fprintf(stderr, "macsim: cannot open the controller (0x%08X)\n", static_cast<unsigned>(status));
        return 1;
    }
    // A keyInfo call comes first; the write is sent only when it succeeds with result byte 0, so a
    // missing or closed key is reported from the info call itself. keySize feeds the bad-size
    // message: a two-byte key given "0102030405" reads "takes 2 bytes, not 5".
    record::Record in{}, out{};
    record::put32(in, record::field::key, record::fourCC(name));
    in[record::field::command] = record::Command::keyInfo;
    auto status = platform::smc::callStructMethod(conn, platform::smc::structMethodSelector, in, out);
    uint32_t keySize = record::get32(out, record::field::valueSize);
    if (status == platform::kIOReturnSuccess && out[record::field::result] == 0) {
        in = {};
        record::put32(in, record::field::key, record::fourCC(name));
        record::put32(in, record::field::valueSize, static_cast<uint32_t>(bytes->size()));
        in[record::field::command] = record::Command::writeValue;
        std::copy(bytes->begin(), bytes->end(), in.begin() + record::field::bytes);
        status = platform::smc::callStructMethod(conn, platform::smc::structMethodSelector, in, out);
    }
    // Closed before any report, so each return below leaves no connection open.
    platform::smc::close(conn);
    // Without root, NotPrivileged is reported as a privilege problem; as root the same status is
    // taken to mean the key itself is closed.
    if (status == platform::kIOReturnNotPrivileged && ::geteuid() != 0) {
        std::fprintf(stderr, "macsim: only root may write the controller (0x%08X)\n",
                     static_cast<unsigned>(status));
        return 1;
    }
    if (status == platform::kIOReturnNotPrivileged) {
        std::fprintf(stderr, "macsim: macOS keeps %s closed (0x%08X)\n", name.c_str(),
                     static_cast<unsigned>(status));
        return 1;
    }
    if (status != platform::kIOReturnSuccess) {
        std::fprintf(stderr, "macsim: the call failed (0x%08X)\n", static_cast<unsigned>(status));
        return 1;
    }
    // With the call done, the result byte of the last call decides the outcome.
    uint8_t result = out[record::field::result];
    if (result == record::resultNoKey) {
        std::fprintf(stderr, "macsim: this Mac has no key \"%s\"\n", name.c_str());
        return 1;
    }
    if (result == record::resultBadSize) {
        std::fprintf(stderr,
                     "macsim: the controller refused %s: it takes %u bytes, not %zu (result 0x%02X)\n",
                     name.c_str(), keySize, bytes->size(), result);
        return 1;
    }
    if (result != 0) {
        std::fprintf(stderr, "macsim: the controller refused %s: %s (result 0x%02X)\n", name.c_str(),
                     result == record::resultNotWritable ? "the key does not take writes" : "refused",
                     result);
        return 1;
    }
    // Echoes the hex as typed, not re-encoded.
    std::printf("%s = %s\n", name.c_str(), hex.c_str());
    return 0;
}

// With --json, one compact JSON object per line. Otherwise "done" is padded to the width of
// "refused" so the pid column lines up.
int listWrites(bool json) {
    auto reply = ask({{"op", "writes"}});
    if (!reply) return 1;
    for (const auto& w : (*reply)["writes"]) {
        if (json) {
            std::printf("%s\n", w.dump().c_str());
            continue;
        }
        std::printf("%s  %s = %-10s %s  pid %d\n", clockText(w["time"].get<double>()).c_str(),
                    w["key"].get<std::string>().c_str(), w["bytes"].get<std::string>().c_str(),
                    w["accepted"].get<bool>() ? "done   " : "refused", w["pid"].get<int>());
    }
    return 0;
}

// Same layout as listWrites; request and answer are printed as compact JSON.
int listNativeCalls(bool json) {
    auto reply = ask({{"op", "calls"}});
    if (!reply) return 1;
    for (const auto& c : (*reply)["calls"]) {
        if (json) {
            std::printf("%s\n", c.dump().c_str());
            continue;
        }
        std::printf("%s  %-17s %s -> %s  pid %d\n", clockText(c["time"].get<double>()).c_str(),
                    c["op"].get<std::string>().c_str(), c["request"].dump().c_str(),
                    c["answer"].dump().c_str(), c["pid"].get<int>());
    }
    return 0;
}

} // namespace

// Commands are tried in order and the first match wins. Returns 0 on success, 1 when the simulated
// Mac cannot be reached, does not answer or refuses, 2 for usage errors. Flags are matched
// anywhere in args and are also counted by the size checks below.
int control(const std::string& command, const std::vector<std::string>& args) {
    auto flag = [&](const char* name) { return std::find(args.begin(), args.end(), name) != args.end(); };
    if (command == "status") {
        // --follow takes precedence; with --json it prints compact lines, while a single status
        // with --json is indented by 2.
        if (flag("--follow")) return follow(flag("--json"));
        auto reply = ask({{"op", "status"}});
        if (!reply) return 1;
        const Json& s = (*reply)["status"];
        std::printf("%s\n", flag("--json") ? s.dump(2).c_str() : statusText(s).c_str());
        return 0;
    }
    // Printed from the built-in list without any connection.
    if (command == "profiles") { // built in: no simulated Mac needs to run
        for (const auto& p : profilesList())
            std::printf("%-14s %-15s macOS %-3d %s\n", p["name"].get<std::string>().c_str(),
                        p["model"].get<std::string>().c_str(), p["macOSMajor"].get<int>(),
                        p["summary"].get<std::string>().c_str());
        return 0;
    }
    // The argument goes as a number only when strtod consumes all of it: "30" sends 30.0, "30s"
    // stops at 's' and "" leaves end at the start, so both go as strings.
    if (command == "resume" && args.size() == 1) {
        char* end = nullptr;
        const double span = std::strtod(args[0].c_str(), &end);
        return simple(
            {{"op", "resume"}, {"for", *end == '\0' && end != args[0].c_str() ? Json(span) : Json(args[0])}});
    }
    // A resume without exactly one argument lands here and sends no "for".
    if (command == "plug" || command == "unplug" || command == "pause" || command == "resume")
        return simple({{"op", command}});
    if (command == "set" && args.size() == 2)
        return simple({{"op", "set"}, {"what", args[0]}, {"value", args[1]}});
    // A set with the wrong count still goes out, with "?" and 0; any refusal is printed by ask
    // rather than by usage.
    if (command == "set") return simple({{"op", "set"}, {"what", "?"}, {"value", 0}});
    // Both reading and writing reject a name of the wrong length before any connection; "key" with
    // no arguments falls through to usage.
    if (command == "key" && !args.empty() && args[0].size() != 4) {
        std::fprintf(stderr, "macsim: a key name is four characters, as \"CHTE\" or \"AC-W\"\n");
        return 2;
    }
    // A read goes through the simulated Mac, while a write goes straight to the controller in
    // writeKey.
    if (command == "key" && args.size() == 1) {
        auto reply = ask({{"op", "key"}, {"name", args[0]}});
        if (!reply) return 1;
        std::printf("%s\n", (*reply)["hex"].get<std::string>().c_str());
        return 0;
    }
    if (command == "key" && args.size() == 2) return writeKey(args[0], args[1]);
    if (command == "writes") return listWrites(flag("--json"));
    if (command == "calls") return listNativeCalls(flag("--json"));
    if (command == "sleep") {
        // One line per acknowledgement, then "asleep", with a note when nobody was registered for
        // sleep.
        auto reply = ask({{"op", "sleep"}}, limits::sleepReplyWait);
        if (!reply) return 1;
        for (const auto& a : (*reply)["acks"])
            std::printf("%s from pid %d%s\n", a["type"].get<std::string>().c_str(), a["pid"].get<int>(),
                        a["timedOut"].get<bool>() ? ": no acknowledgement, timed out" : " acknowledged");
        std::printf("asleep%s\n",
                    (*reply)["acks"].empty() ? " (no client registered for sleep and wake)" : "");
        return 0;
    }
    if (command == "wake") {
        if (!ask({{"op", "wake"}, {"dark", flag("--dark")}})) return 1;
        std::printf("%s\n", flag("--dark") ? "awake (maintenance wake)" : "awake");
        return 0;
    }
    // One argument means on; a second must be "on" or "off", so "fault X off" sends on=false and
    // "fault X maybe" is a usage error.
    if (command == "fault" && !args.empty() && args.size() <= 2) {
        bool on = args.size() == 1 || args[1] == "on";
        if (args.size() == 2 && args[1] != "on" && args[1] != "off") {
            usage();
            return 2;
        }
        return simple({{"op", "fault"}, {"name", args[0]}, {"on", on}});
    }
    // A fault with no name or too many arguments still goes out with name "?".
    if (command == "fault") return simple({{"op", "fault"}, {"name", "?"}});
    if ((command == "register" || command == "unregister") && !args.empty() && args.size() <= 2) {
        // What the application does through the platform, for people and scripts.
        auto bundle = std::filesystem::absolute(args[0]).lexically_normal().string();
        // Keeps "/" itself but strips a trailing slash that lexically_normal leaves: "./App.app/"
        // run from /tmp becomes "/tmp/App.app". The op becomes "launch.register" or
        // "launch.unregister", with a default plist name when none is given.
        if (bundle.size() > 1 && bundle.ends_with('/')) bundle.pop_back();
        auto plist = args.size() == 2 ? args[1] : std::string("com.tovrin.daemon.plist");
        return simple({{"op", "launch." + command}, {"bundle", bundle}, {"plist", plist}});
    }
    if (command == "approve" && args.size() <= 1) {
        Json request = {{"op", "launch.approve"}};
        // Without a label, everything waiting is approved.
        if (!args.empty()) request["label"] = args[0];
        auto reply = ask(request);
        if (!reply) return 1;
        for (const auto& label : (*reply)["approved"])
            std::printf("approved %s\n", label.get<std::string>().c_str());
        if ((*reply)["approved"].empty()) std::printf("nothing waits for approval\n");
        return 0;
    }
    if (command == "answer" && args.size() == 1) return simple({{"op", "admin.answer"}, {"answer", args[0]}});
    if (command == "prompts") {
        auto reply = ask({{"op", "admin.prompts"}});
        if (!reply) return 1;
        for (const auto& p : (*reply)["prompts"]) {
            if (flag("--json")) {
                std::printf("%s\n", p.dump().c_str());
                continue;
            }
            // Arguments are joined with single spaces; the answer column shows "waiting" while the
            // answer is not a string.
            std::string argv;
            for (const auto& a : p["argv"])
                argv += (argv.empty() ? "" : " ") + a.get<std::string>();
            std::printf("%d  %-8s \"%s\"  %s\n", p["index"].get<int>(),
                        p["answer"].is_string() ? p["answer"].get<std::string>().c_str() : "waiting",
                        p["prompt"].get<std::string>().c_str(), argv.c_str());
        }
        return 0;
    }
    // Any other argument than "on" or "off" falls through to usage.
    if (command == "login-approval" && args.size() == 1 && (args[0] == "on" || args[0] == "off"))
        return simple({{"op", "login.requireApproval"}, {"on", args[0] == "on"}});
    if (command == "services") {
        auto reply = ask({{"op", "launch.list"}});
        if (!reply) return 1;
        for (const auto& job : (*reply)["jobs"]) {
            if (flag("--json")) {
                std::printf("%s\n", job.dump().c_str());
                continue;
            }
            std::printf("%-20s %-17s pid %-7d runs %-4d %s\n", job["label"].get<std::string>().c_str(),
                        job["status"].get<std::string>().c_str(), job["pid"].get<int>(),
                        job["runs"].get<int>(), job["program"].get<std::string>().c_str());
        }
        return 0;
    }
    // Reached by unknown commands and by known ones with unusable argument counts.
    usage();
    return 2;
}

} // namespace macsim
