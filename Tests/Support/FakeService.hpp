/*
 * FakeService binds a Unix stream socket at the protocol's socket path and serves it from one
 * background thread. For each accepted connection it sends an admission frame, then reads until
 * one request frame decodes and records it under the mutex. It then, per mode, sends reply_,
 * closes, or keeps the descriptor open. The destructor shuts the listener so the accept loop ends,
 * joins the thread, then closes held descriptors and removes the socket file.
 */
#pragma once

#include "Shared/XPC/TovrinServiceProtocol.hpp"
#include "Shared/XPC/WireCodec.hpp"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovrin::test {

// A stand-in for the charge service on its socket: it admits each connection,
// takes one request and answers with `reply`, closes at once, or never answers.
class FakeService {
  public:
    enum class Mode { answer, close, silent };

    // `acceptAfter`: a service slow to take connections, whose queue fills meanwhile.
    explicit FakeService(Mode mode, nlohmann::json reply = nullptr,
                         std::chrono::milliseconds acceptAfter = std::chrono::milliseconds(0))
        : mode_(mode), reply_(std::move(reply)), acceptAfter_(acceptAfter) {
        auto path = TovrinServiceProtocol::socketPath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Removes any leftover socket file first, since bind fails on an existing path.
        std::filesystem::remove(path);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeService() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        for (int fd : held_)
            ::close(fd);
        std::filesystem::remove(TovrinServiceProtocol::socketPath());
    }
    // The requests received, in order.
    std::vector<nlohmann::json> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        // The delay applies only before the first accept; connections made meanwhile wait in the
        // backlog.
        std::this_thread::sleep_for(acceptAfter_);
        for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            auto admission =
                TovrinServiceProtocol::wire::encode(TovrinServiceProtocol::wire::admissionBody());
            (void)::send(fd, admission->data(), admission->size(), MSG_NOSIGNAL);
            std::string buffer;
            char chunk[4096];
            // Reading stops at the first decoded frame, on peer close, or on error. A client that
            // hung up early leaves no request, yet the mode's step still runs, and MSG_NOSIGNAL
            // keeps a send to it from raising SIGPIPE.
            for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
                buffer.append(chunk, static_cast<size_t>(n));
                auto decoded = TovrinServiceProtocol::wire::decode(buffer);
                if (auto* f = std::get_if<TovrinServiceProtocol::wire::Frame>(&decoded)) {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(f->object);
                    break;
                }
            }
            if (mode_ == Mode::answer) {
                auto frame = TovrinServiceProtocol::wire::encode(reply_);
                (void)::send(fd, frame->data(), frame->size(), MSG_NOSIGNAL);
            }
            // Silent mode keeps the descriptor open so the client waits out its own timeout; the
            // descriptor is closed in the destructor.
            if (mode_ == Mode::silent)
                held_.push_back(fd);
            else
                ::close(fd);
        }
    }

    Mode mode_;
    nlohmann::json reply_;
    std::chrono::milliseconds acceptAfter_;
    int listener_ = -1;
    std::thread thread_;
    // Guards only requests_, which the test thread reads while serving goes on. held_ is touched
    // only by the serving thread and, after the join, by the destructor.
    std::mutex mutex_;
    std::vector<nlohmann::json> requests_;
    std::vector<int> held_;
};

} // namespace tovrin::test
