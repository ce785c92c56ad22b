// The sleep and wake sequence of the simulated Mac, as macOS runs it: every
// client registered for system power gets can-sleep and will-sleep and has up
// to 30 s to acknowledge each; then the Mac sleeps. Registered clients do not
// run while it sleeps: they are stopped (SIGSTOP) once the machine is asleep
// and continued (SIGCONT) before powered-on is sent.
#include "Constants.hpp"
#include "ProcessHandle.hpp"
#include "Requests.hpp"
#include "Server.hpp"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace macsim {

namespace {

std::chrono::steady_clock::duration ackWait(double speed) {
    auto simulated = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(limits::sleepAckTimeout.count() / speed));
    return std::max<std::chrono::steady_clock::duration>(simulated, limits::minimumRealAckWait);
}

// The process's state letter from /proc ('T' once stopped).
char processState(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// SIGSTOP takes effect a moment after it is sent; the Mac is asleep only once
// its clients really stand still. The pid is read only while the process
// stands behind its handle, so it is still that process's.
void stopAndConfirm(int process, int pid) {
    if (!process::signal(process, SIGSTOP)) return;
    auto deadline = std::chrono::steady_clock::now() + limits::stopConfirmWait;
    while (processState(pid) != 'T' && processState(pid) != 't' &&
           std::chrono::steady_clock::now() < deadline) {
        timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

std::vector<std::pair<int, int>> Server::registeredProcesses() const {
    std::vector<std::pair<int, int>> processes;
    for (const auto& [id, c] : clients_) {
        if (!c.topics.count("system") || c.process < 0 || c.pid <= 0 || c.pid == requesterPid_ ||
            c.pid == ::getpid())
            continue;
        const int pid = c.pid;
        auto same = [pid](const auto& p) { return p.second == pid; };
        if (std::none_of(processes.begin(), processes.end(), same)) processes.emplace_back(c.process, pid);
    }
    return processes;
}

void Server::startSleep(Client& requester) {
    if (phase_ == Phase::asleep) return reply(requester, failure("the Mac is already asleep"));
    if (phase_ != Phase::awake) return reply(requester, failure("a sleep is already under way"));
    beginSleep(requester.id, requester.pid);
}

void Server::beginSleep(int requesterId, int requesterPid) {
    requesterId_ = requesterId;
    requesterPid_ = requesterPid;
    acks_.clear();
    phase_ = Phase::canSleep;
    sendPhaseMessage(phase_);
}

void Server::sendPhaseMessage(Phase phase) {
    ++messageId_;
    waitingFor_.clear();
    for (const auto& [id, c] : clients_)
        if (!c.closing && c.topics.count("system")) waitingFor_.insert(id);
    deadline_ = std::chrono::steady_clock::now() + ackWait(machine_.clock().speed());
    broadcast("system", {{"event", "system"},
                         {"type", phase == Phase::canSleep ? "canSleep" : "willSleep"},
                         {"message", messageId_}});
}

void Server::acknowledge(Client& c, const Json& request) {
    auto message = unsignedField(request, "message", INT32_MAX);
    if (phase_ != Phase::canSleep && phase_ != Phase::willSleep) return;
    if (!message || static_cast<int>(*message) != messageId_ || !waitingFor_.count(c.id)) return;
    waitingFor_.erase(c.id);
    Ack ack;
    ack.pid = c.pid;
    ack.type = phase_ == Phase::canSleep ? "canSleep" : "willSleep";
    ack.time = machine_.clock().wallSeconds();
    ack.writesBefore = machine_.writesBy(c.pid);
    for (auto it = machine_.writes().rbegin(); it != machine_.writes().rend(); ++it) {
        if (it->pid == c.pid) {
            ack.lastWrite = it->time;
            break;
        }
    }
    acks_.push_back(ack);
}

void Server::advanceSleep() {
    bool expired = std::chrono::steady_clock::now() >= deadline_;
    bool allIn = waitingFor_.empty() && !machine_.fault("late-ack");
    if (!allIn && !expired) return;
    for (int id : waitingFor_) {
        auto it = clients_.find(id);
        Ack ack;
        ack.pid = it != clients_.end() ? it->second.pid : 0;
        ack.type = phase_ == Phase::canSleep ? "canSleep" : "willSleep";
        ack.time = machine_.clock().wallSeconds();
        ack.timedOut = true;
        acks_.push_back(ack);
    }
    waitingFor_.clear();
    if (phase_ == Phase::canSleep) {
        phase_ = Phase::willSleep;
        sendPhaseMessage(phase_);
    } else {
        enterSleep();
    }
}

void Server::enterSleep() {
    for (auto [process, pid] : registeredProcesses()) {
        // Ended, or not ours to stop (another user's process).
        if (!process::signal(process, 0)) continue;
        stopAndConfirm(process, pid);
        stopped_.push_back(::dup(process)); // kept past the connection, for the wake
    }
    machine_.setSleeping(true, 0);
    machine_.clock().setAsleep(true);
    phase_ = Phase::asleep;
    auto it = clients_.find(requesterId_);
    if (it != clients_.end()) reply(it->second, {{"ok", true}, {"acks", lastSleepJson()["acks"]}});
}

std::optional<std::string> Server::wake(bool dark) {
    int capabilities = dark ? limits::capabilitiesDark : limits::capabilitiesFull;
    if (phase_ == Phase::canSleep || phase_ == Phase::willSleep) return "a sleep is under way";
    if (phase_ == Phase::awake) {
        // From a maintenance wake to a full one; anything else is already awake.
        if (dark || machine_.capabilities() != limits::capabilitiesDark) return "the Mac is awake";
    } else {
        for (int process : stopped_) {
            process::signal(process, SIGCONT);
            ::close(process);
        }
        stopped_.clear();
        machine_.clock().setAsleep(false);
    }
    machine_.setSleeping(false, capabilities);
    if (dark) darkSince_ = machine_.clock().wallSeconds();
    phase_ = Phase::awake;
    ++messageId_;
    broadcast("system", {{"event", "system"},
                         {"type", "poweredOn"},
                         {"message", messageId_},
                         {"capabilities", capabilities}});
    return std::nullopt;
}

Json Server::lastSleepJson() const {
    Json acks = Json::array();
    for (const auto& a : acks_) {
        acks.push_back({{"pid", a.pid},
                        {"type", a.type},
                        {"time", a.time},
                        {"writesBefore", a.writesBefore},
                        {"lastWrite", a.lastWrite ? Json(*a.lastWrite) : Json(nullptr)},
                        {"timedOut", a.timedOut}});
    }
    return {{"acks", acks}};
}

} // namespace macsim
