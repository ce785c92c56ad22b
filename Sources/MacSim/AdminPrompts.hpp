#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

// The Mac's administrator prompt: a client asks to run a program as root with
// a sentence shown in the prompt; the prompt waits until a person answers it
// (`macsim answer allow|cancel|fail`). Allowed, the program runs as the
// simulated Mac's own user from its argument vector (no shell), and the asker
// learns how it ended. Every prompt is kept for `macsim prompts`.
namespace macsim {

class AdminPrompts {
  public:
    using Json = nlohmann::json;

    // A reply owed to the client that asked.
    struct Outcome {
        int clientId = 0;
        Json reply;
    };

    AdminPrompts() = default;
    ~AdminPrompts(); // programs still running are killed
    AdminPrompts(const AdminPrompts&) = delete;
    AdminPrompts& operator=(const AdminPrompts&) = delete;

    // Records `request` ("prompt", "argv") from client `clientId`; the refusal
    // text when it is malformed. The reply comes later, as an outcome.
    std::optional<std::string> ask(int clientId, int pid, const Json& request);
    // Answers the oldest waiting prompt: the outcome owed now (none while an
    // allowed program runs), or the refusal text when nothing waits or the
    // answer is not allow, cancel or fail.
    std::variant<std::optional<Outcome>, std::string> answer(std::string_view what);
    // Outcomes of allowed programs that ended.
    std::vector<Outcome> reap();
    // The client went away: its waiting prompts are answered by nobody.
    void forget(int clientId);
    Json list() const;

  private:
    struct Prompt {
        int index = 0;
        int clientId = 0;
        int pid = 0;
        std::string prompt;
        std::vector<std::string> argv;
        std::string answer; // empty while it waits
        pid_t child = 0;
        std::optional<int> exit;
    };

    std::vector<Prompt> prompts_;
};

} // namespace macsim
