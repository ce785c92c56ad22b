#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <tuple>
#include <variant>

// Code signatures. Each signed executable of a bundle has a detached signature
// in Contents/_CodeSignature/<name>.sig: its identifier, the signing team, the
// SHA-256 of the file, the team's Ed25519 public key and the signature by the
// team key over the first three. The team identifier is derived from the public
// key, so a signature cannot claim a team without holding its key.
namespace platform::codesign {

inline constexpr std::string_view applicationIdentifier = "com.tovrin.Tovrin";
inline constexpr std::string_view serviceIdentifier = "com.tovrin.daemon";

struct Signature {
    std::string identifier;
    std::string teamIdentifier;
    std::string sha256;    // lowercase hex of the signed file
    std::string publicKey; // lowercase hex, 32 bytes
    std::string signature; // lowercase hex, 64 bytes

    friend bool operator==(const Signature&, const Signature&) = default;
};

// Who signed a program whose signature verified.
struct Identity {
    std::string identifier;
    std::string teamIdentifier;
    std::string publicKey; // lowercase hex

    friend bool operator==(const Identity&, const Identity&) = default;
};

// Where the signature of the executable at `executable` is kept; nothing for a
// program outside a bundle's Contents/MacOS.
std::optional<std::string> signaturePath(const std::string& executable);

// Ten upper-case characters derived from the team's public key (raw bytes).
std::string teamIdentifierFor(std::string_view publicKey);

// The bytes the team key signs.
std::string signedMessage(std::string_view identifier, std::string_view teamIdentifier,
                          std::string_view sha256);

std::string serialise(const Signature& signature);
// Nothing when the text is not a signature of this form.
std::optional<Signature> parse(std::string_view text);

// Lowercase hex SHA-256 of what `fd` reads from its start; nothing on a read error.
std::optional<std::string> sha256OfFile(int fd);

// The signature stands by itself: its team is its key's, and the key signed
// its identifier, team and hash. Says nothing of which file it belongs to.
bool selfConsistent(const Signature& signature);

// The identity of the running program, checked against its own file; nothing
// when it is unsigned or its signature does not verify.
std::optional<Identity> ownIdentity();

// Why a process does not satisfy a requirement, in words for the log.
struct Refusal {
    std::string reason;
};

// A program larger than this is no program of the bundle (the application is
// about 1.3 MB): it is refused without being read.
inline constexpr off_t programFileCap = 64 * 1024 * 1024;

// What tells one version of a file from another: a write changes the change
// time, which no one but the clock's owner can set back.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds

    friend auto operator<=>(const FileStamp&, const FileStamp&) = default;
};
FileStamp stampOf(const struct stat& st);
// The stamp of the file process `pid` runs; nothing when it cannot be seen.
std::optional<FileStamp> programStamp(pid_t pid);

// The hashes of program files already read, by stamp, so that a program that
// connects again is not hashed again while its file is unchanged; and the
// reads under way, so that what any one user makes the service read costs one
// core at most. Safe to use from several threads.
class HashCache {
  public:
    using Read = std::function<std::variant<std::string, Refusal>()>;

    // The hash of the file `stamp` names: known already, or that of a read of
    // the same file under way, waited for; otherwise `read` runs once no other
    // read of `user`'s is under way. A refusal when that would take longer
    // than `bound`.
    std::variant<std::string, Refusal> hash(const FileStamp& stamp, uid_t user, const Read& read,
                                            std::chrono::milliseconds bound);

  private:
    static constexpr std::size_t capacity = 64;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<FileStamp, std::string> hashes_;
    std::set<FileStamp> reading_;
    std::set<uid_t> readers_;
};

// A process whose program verified: who signed it, and which file it is.
struct Verified {
    Identity identity;
    std::string path;
    FileStamp program;
};

// Whether process `pid` of `user` runs a program signed with `identifier` by
// the team of `team` (same public key). The file checked is the one the
// process runs (/proc/<pid>/exe), not whatever stands at its path now; its hash
// is taken from `cache` when the file has not changed since it was last read,
// and the wait for a read is bounded by `bound`.
std::variant<Verified, Refusal> checkProcess(pid_t pid, uid_t user, std::string_view identifier,
                                             const Identity& team, HashCache& cache,
                                             std::chrono::milliseconds bound);

} // namespace platform::codesign
