// What a peer controls during its admission: its process's name, environment
// and mapped file names as /proc shows them to the service, and the bytes of
// the handshake as the application reads them from a stand-in service.
#include "Input.hpp"
#include "Platform/PeerProcess.hpp"
#include "Shared/XPC/WireCodec.hpp"

#include <sys/stat.h>
#include <variant>

namespace peer = platform::peer;
namespace wire = TovrinServiceProtocol::wire;

namespace {

// The client's side: the admission first, then the reply.
void handshake(std::string_view bytes) {
    auto first = wire::decode(bytes);
    auto* admission = std::get_if<wire::Frame>(&first);
    if (!admission || !wire::isAdmission(admission->object)) return;
    fuzz::require(admission->consumed <= bytes.size());
    auto second = wire::decode(bytes.substr(admission->consumed));
    if (auto* reply = std::get_if<wire::Frame>(&second)) (void)wire::parseReply(reply->object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    handshake(bytes);

    // Whatever the program named itself, the start time after its name is the kernel's.
    const std::string stat = "4242 (" + std::string(bytes) +
                             ") S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 " + "31415926 20 21 22\n";
    fuzz::require(peer::startTimeIn(stat) == 31415926u);

    // Its status shows the name on the first line, the kernel's tracer later.
    const std::string status =
        "Name:\t" + std::string(bytes.substr(0, bytes.find('\n'))) + "\nTracerPid:\t7\n";
    fuzz::require(peer::tracerIn(status) == 7);

    // Its environment: a loader variable found is one it really holds.
    if (peer::loaderVariableIn(bytes)) fuzz::require(bytes.find("LD_") != std::string_view::npos);

    // Its mappings: whatever came before, a file mapped executable is found,
    // and code of another user is never the application's.
    for (const auto& mapping : peer::executableMappingsIn(bytes)) {
        fuzz::require(!mapping.path.empty() && mapping.path.front() != '[');
        (void)peer::untrustedMapping(mapping, std::nullopt, {});
    }
    const std::string foreign =
        std::string(bytes.substr(0, bytes.find('\n'))) + "\n7f00-7f01 r-xp 00000000 08:01 99 /usr/lib/x.so\n";
    const auto found = peer::executableMappingsIn(foreign);
    fuzz::require(!found.empty() && found.back() == peer::ExecutableMapping{"7f00-7f01", "/usr/lib/x.so"});
    fuzz::require(
        peer::untrustedMapping(found.back(), peer::MappedFile{{1, 99}, 1000, S_IFREG | 0755}, {1, 2})
            .has_value());
    return 0;
}
