#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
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

// Lowercase hex SHA-256 of what `fd` reads from its start; nothing on a read
// error, or when it has not finished by `until`.
std::optional<std::string> sha256OfFile(int fd,
                                        std::optional<std::chrono::steady_clock::time_point> until = {});

// The signature stands by itself: its team is its key's, and the key signed
// its identifier, team and hash. Says nothing of which file it belongs to.
bool selfConsistent(const Signature& signature);

// The identity of the running program, checked against its own file; nothing
// when it is unsigned or its signature does not verify.
std::optional<Identity> ownIdentity();

// A program larger than this is no program of the bundle (the application is
// about 1.3 MB): it is refused without being read.
inline constexpr off_t programFileCap = 64 * 1024 * 1024;

// What tells one version of a file from another. A write sets the
// modification time to the present; only the file's owner (and root) may set
// it back. A file of another owner is told by its change time too, which no
// one but the clock's owner can set back; a file of root's is not, so that a
// link made or removed by anyone (which changes only its change time and its
// link count) leaves it the same version.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds; nil for a file of root's
    uid_t owner = 0;
    mode_t mode = 0; // permission bits

    friend auto operator<=>(const FileStamp&, const FileStamp&) = default;
};
FileStamp stampOf(const struct stat& st);
// Whether a file that was `before` and is `after` now could have been changed
// by root alone: the same file, root's, and writable by no one else (an
// install), never by the user whose process runs it.
bool changedByRootAlone(const FileStamp& before, const FileStamp& after);
// The stamp of the file process `pid` runs; nothing when it cannot be seen.
std::optional<FileStamp> programStamp(pid_t pid);

// A program as a check judges it: the file, and the name its signature is
// found by.
struct ProgramId {
    FileStamp stamp;
    std::string path;
    friend auto operator<=>(const ProgramId&, const ProgramId&) = default;
};
// The program process `pid` runs, from what the kernel keeps of it: its name
// and the attributes it holds of the file, never asking the file's file system
// (which another user may have made one that never answers). Nothing when the
// process has ended.
std::optional<ProgramId> runningProgram(pid_t pid);

// Why a process does not satisfy a requirement, in words for the log; and the
// program, when the refusal is of that file and holds as long as it is
// unchanged (not signed, or not by this team, or not this content).
struct Refusal {
    std::string reason;
    std::optional<ProgramId> program = std::nullopt;
    // The program changed under the check, as only root can change it: no
    // doing of the user whose process runs it.
    bool rootsChange = false;
};

// The hashes of program files already read, by stamp, so that a program that
// connects again is not hashed again while its file is unchanged. Each user
// keeps the hashes of the last few programs it ran, so that no other user's
// reads push the application's out. Who reads, and when, is its caller's to
// say. Safe to use from several threads.
class HashCache {
  public:
    // The hash of the file `stamp` names, when it has been read; kept for `user`.
    std::optional<std::string> known(const FileStamp& stamp, uid_t user);
    // Whether it has been read, by anyone.
    bool has(const FileStamp& stamp);
    void keep(const FileStamp& stamp, uid_t user, std::string hash);

  private:
    void keptBy(uid_t user, const FileStamp& stamp);

    // Four programs a user is plenty: the application, and one being updated.
    static constexpr std::size_t keptPerUser = 4;
    static constexpr std::size_t keptUsers = 256;
    std::mutex mutex_;
    std::map<FileStamp, std::string> hashes_;
    std::map<FileStamp, std::size_t> keepers_;
    std::map<uid_t, std::deque<FileStamp>> keptBy_; // most recent last
    std::map<uid_t, std::uint64_t> lastKept_;
    std::uint64_t keeps_ = 0;
};

// A process whose program verified: who signed it, and which file it is.
struct Verified {
    Identity identity;
    std::string path;
    FileStamp program;
};

// A program whose signature holds, but whose file has not been read yet: what
// its read needs. The file is opened again for the read, and read only while
// it is still the one stamped.
struct Unread {
    pid_t pid = 0;
    ProgramId program;
    Signature signature;
};

// Whether process `pid` runs a program signed with `identifier` by the team of
// `team` (same public key), as far as it can be told without reading the
// program: the file checked is the one the process runs (/proc/<pid>/exe), not
// whatever stands at its path now; its hash is taken from `cache` (kept there
// for `user`) when the file has not changed since it was last read. A program
// not read yet is Unread: readProgram() ends its check.
std::variant<Verified, Refusal, Unread> checkProcess(pid_t pid, uid_t user, std::string_view identifier,
                                                     const Identity& team, HashCache& cache);
// Reads the program and ends its check; a refusal when it cannot be read by
// `until`, or has changed since it was checked. A hash read whole is kept in `cache`.
std::variant<Verified, Refusal> readProgram(const Unread& unread, uid_t user, HashCache& cache,
                                            std::chrono::steady_clock::time_point until);

// Whether an error opening a signature file says there is none to be found,
// which holds until someone puts one there; any other (no descriptor left, an
// input error) may pass.
bool signatureMissing(int error);

} // namespace platform::codesign
