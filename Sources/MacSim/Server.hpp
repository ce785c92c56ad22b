#pragma once

#include "AdminPrompts.hpp"
#include "LaunchService.hpp"
#include "Machine.hpp"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The simulated Mac's socket: a single-threaded poll loop that answers
// requests, fans out events to subscribers, advances the machine and runs the
// sleep and wake sequence.
namespace macsim {

class Server {
  public:
    Server(Machine& machine, std::string socketPath, std::string statePath);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket; the error text when it cannot (another simulated Mac
    // already listens, the path is too long, ...).
    std::optional<std::string> listen();
    // Runs until SIGINT or SIGTERM.
    int run();

  private:
    struct Client {
        int fd = -1;
        int id = 0;
        int pid = 0;
        int process = -1; // pidfd: the process that connected, for the whole connection
        uid_t uid = static_cast<uid_t>(-1);
        bool root = false;
        bool binary = false; // struct calls as fixed records (Protocol.md)
        std::string in;
        std::string out;
        std::set<std::string> topics;
        bool closing = false;
    };
    using RealTime = std::chrono::steady_clock::time_point;

    // The sleep sequence: can-sleep, will-sleep (each waiting for every
    // registered client's acknowledgement), then asleep.
    enum class Phase { awake, canSleep, willSleep, asleep };
    struct Ack {
        int pid = 0;
        std::string type;
        double time = 0;
        std::size_t writesBefore = 0;
        std::optional<double> lastWrite;
        bool timedOut = false;
    };

    void accept();
    void readFrom(Client& c);
    void writeTo(Client& c);
    void handleLine(Client& c, const std::string& line);
    void handleBinaryCall(Client& c);
    void reply(Client& c, const Json& message);
    void broadcast(const std::string& topic, const Json& event);
    void drop(Client& c);
    void tick();
    void persist(bool force);

    std::optional<Json> launchRequest(const std::string& op, const Json& request);
    // The administrator prompt and the System Settings panes opened; true when `op` was one of them.
    bool workspaceRequest(Client& c, const std::string& op, const Json& request);
    void replyTo(int clientId, const Json& message);

    void startSleep(Client& requester);
    void beginSleep(int requesterId, int requesterPid); // 0, 0: the Mac itself
    void sendPhaseMessage(Phase phase);
    void acknowledge(Client& c, const Json& request);
    void advanceSleep();
    void enterSleep();
    std::optional<std::string> wake(bool dark);
    // The processes of the connections subscribed to "system": pidfd and pid, one each.
    std::vector<std::pair<int, int>> registeredProcesses() const;
    Json lastSleepJson() const;

    Machine& machine_;
    std::string socketPath_;
    std::string statePath_;
    std::string savedState_;
    RealTime lastPersist_{};
    int listenFd_ = -1;
    int signalFd_ = -1;
    int nextClientId_ = 1;
    std::map<int, Client> clients_; // by id
    LaunchService launch_;
    AdminPrompts prompts_;
    std::vector<std::string> openedPanes_;

    Phase phase_ = Phase::awake;
    int messageId_ = 0;
    int requesterId_ = 0;
    int requesterPid_ = 0;
    std::set<int> waitingFor_; // client ids
    RealTime deadline_{};
    std::vector<Ack> acks_;
    std::vector<int> stopped_; // pidfds (owned) of the processes paused for the sleep
    double darkSince_ = 0;     // wall time of the last maintenance wake
};

} // namespace macsim
