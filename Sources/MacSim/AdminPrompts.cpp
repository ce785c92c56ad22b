/*
 * Simulates the administrator prompt. ask validates a request and queues it. answer settles the
 * oldest waiting prompt, either replying at once or spawning the program. reap collects programs
 * that ended and builds the owed replies. forget detaches a departed client. All of them work on
 * one vector in arrival order.
 */
#include "AdminPrompts.hpp"

#include "Constants.hpp"
#include "Spawn.hpp"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace macsim {

namespace {

constexpr std::size_t maxPrompts = 256; // kept for `macsim prompts`; older ones are dropped
constexpr int userCancelled = -128; // what the Mac's prompt answers when the user cancels
constexpr int authorizationDenied = -60005;

// An absolute path to a regular file that this process may execute.
bool executable(const std::string& path) {
    struct stat st {};
    return path.starts_with('/') && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

nlohmann::json refused(int code, const std::string& text) {
    return {{"ok", false}, {"code", code}, {"error", text}};
}

} // namespace

// Kills and reaps every program that is still running, so none outlives the simulator.
AdminPrompts::~AdminPrompts() {
    for (auto& p : prompts_)
        if (p.child > 0 && !p.exit) {
            ::kill(p.child, SIGKILL);
            ::waitpid(p.child, nullptr, 0);
        }
}

std::optional<std::string> AdminPrompts::ask(int clientId, int pid, const Json& request) {
    auto prompt = request.find("prompt");
    auto argv = request.find("argv");
    if (prompt == request.end() || !prompt->is_string()) return "missing or invalid \"prompt\"";
    if (argv == request.end() || !argv->is_array() || argv->empty() || argv->size() > limits::maxProgramArguments)
        return "\"argv\" is the program and its arguments";
    Prompt p;
    for (const auto& a : *argv) {
        if (!a.is_string()) return "\"argv\" holds text only";
        p.argv.push_back(a.get<std::string>());
    }
    if (!executable(p.argv.front())) return "\"argv\" starts with the absolute path of a program";
    // Indexes continue from the last kept prompt, so they stay increasing after old ones are
    // dropped.
    p.index = prompts_.empty() ? 1 : prompts_.back().index + 1;
    p.clientId = clientId;
    p.pid = pid;
    p.prompt = prompt->get<std::string>();
    // When full, the oldest answered prompt whose program ended or never started is dropped; if
    // every prompt still waits or runs, the request is refused.
    if (prompts_.size() >= maxPrompts) {
        auto done = std::find_if(prompts_.begin(), prompts_.end(), [](const Prompt& old) {
            return !old.answer.empty() && (old.exit || !old.child);
        });
        if (done == prompts_.end()) return "too many prompts wait";
        prompts_.erase(done);
    }
    prompts_.push_back(std::move(p));
    return std::nullopt;
}

std::variant<std::optional<AdminPrompts::Outcome>, std::string> AdminPrompts::answer(std::string_view what) {
    if (what != "allow" && what != "cancel" && what != "fail")
        return "the answers are allow, cancel and fail";
    // The oldest prompt with an empty answer; forgotten prompts carry "gone" and are skipped.
    auto waiting =
        std::find_if(prompts_.begin(), prompts_.end(), [](const Prompt& p) { return p.answer.empty(); });
    if (waiting == prompts_.end()) return "no prompt waits for an answer";
    waiting->answer = std::string(what);
    if (what == "cancel") return Outcome{waiting->clientId, refused(userCancelled, "User canceled.")};
    if (what == "fail")
        return Outcome{waiting->clientId, refused(authorizationDenied,
                                                  "The administrator user name or password was incorrect.")};
    waiting->child = spawn(waiting->argv.front(), waiting->argv);
    // A failed spawn stores child 0, so reap ignores it and it can be dropped later.
    if (waiting->child < 0) {
        waiting->child = 0;
        return Outcome{waiting->clientId, refused(1, "The program could not be started.")};
    }
    // An empty outcome: the reply comes from reap once the program ends.
    return std::optional<Outcome>();
}

std::vector<AdminPrompts::Outcome> AdminPrompts::reap() {
    std::vector<Outcome> outcomes;
    for (auto& p : prompts_) {
        int status = 0;
        // Non-blocking; only children that ended since the last call are handled, and each exit is
        // recorded once.
        if (p.child <= 0 || p.exit || ::waitpid(p.child, &status, WNOHANG) != p.child) continue;
        p.exit = exitCode(status);
        // The exit is kept for the list even when the asker is gone, but no reply is owed.
        if (p.clientId == 0) continue;
        outcomes.push_back({p.clientId, *p.exit == 0 ? Json{{"ok", true}}
                                                     : refused(*p.exit, "The program ended with status " +
                                                                            std::to_string(*p.exit) + ".")});
    }
    return outcomes;
}

// Client 0 means nobody to reply to. Waiting prompts become "gone"; a running program keeps
// running and is reaped without a reply.
void AdminPrompts::forget(int clientId) {
    for (auto& p : prompts_) {
        if (p.clientId != clientId) continue;
        p.clientId = 0;
        if (p.answer.empty()) p.answer = "gone";
    }
}

nlohmann::json AdminPrompts::list() const {
    Json list = Json::array();
    for (const auto& p : prompts_) {
        Json entry = {{"index", p.index},
                      {"pid", p.pid},
                      {"prompt", p.prompt},
                      {"argv", p.argv},
                      {"answer", p.answer.empty() ? Json() : Json(p.answer)}};
        if (p.exit) entry["exit"] = *p.exit;
        list.push_back(entry);
    }
    return list;
}

} // namespace macsim
