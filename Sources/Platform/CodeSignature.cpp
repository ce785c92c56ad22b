/*
 * Checks that a running process executes a program signed by an expected identity. The signature
 * is a JSON file under the bundle's Contents/_CodeSignature, and a detached libsodium signature
 * binds the identifier, a team identifier derived from the public key, and the program's SHA-256.
 * checkProcess does the cheap checks and finishes from a HashCache of earlier hashes, or else
 * returns Unread; readProgram then hashes the file and stores the result. A FileStamp (device,
 * inode, size, times, owner and mode) ties each hash to one version of a file.
 */
#include "CodeSignature.hpp"

#include "Directories.hpp"
#include "Hex.hpp"
#include "ReadFile.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::codesign {

namespace {

// A signature file is a few hundred bytes; anything longer is not one.
constexpr std::size_t signatureFileCap = 4096;
// One character for each of the leading bytes of the key's digest.
constexpr std::size_t teamIdentifierLength = 10;
// Every signed message starts with this line, so a signature made over any other kind of message
// does not verify as one of these.
constexpr std::string_view messageHeader = "tovrin-code-signature-v1\n";

void initialiseSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort(); // no usable randomness or hash: nothing can be checked
    });
}

// Owns one descriptor and closes it when it leaves scope, so the early returns below leak none; it
// cannot be copied.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// What stands at a signature's path: its text (the cap and a byte at most),
// or nothing, when there is none to be found; not readable when what was
// found says nothing for good (no descriptor left, an input error, a file
// written while it was read).
struct SignatureFile {
    std::optional<std::string> text;
    // False means the caller refuses for now, rather than treating the program as unsigned.
    bool readable = true;
};

// Opened without blocking: a signature path may be anything a peer put there,
// a pipe included, and what is no regular file is no signature.
SignatureFile readSignatureFile(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // ENOENT or ENOTDIR means there is no signature; any other error from open leaves it
    // unreadable.
    if (fd.get() < 0) return {std::nullopt, signatureMissing(errno)};
    struct stat before {};
    if (::fstat(fd.get(), &before) != 0) return {std::nullopt, false};
    // Anything that is not a regular file gives the defaults: no text, but readable, so the
    // program counts as unsigned.
    if (!S_ISREG(before.st_mode)) return {};
    auto text = readRegular(fd.get(), signatureFileCap);
    struct stat after {};
    // The stamps before and after the read must agree; a write in between makes the result
    // unreadable rather than half old and half new.
    if (!text || ::fstat(fd.get(), &after) != 0 || stampOf(after) != stampOf(before))
        return {std::nullopt, false};
    return {std::move(text)};
}

std::optional<std::string> executableOf(const std::string& procLink) {
    std::array<char, 4096> buffer{};
    ssize_t n = ::readlink(procLink.c_str(), buffer.data(), buffer.size());
    // readlink does not end its text with a null. A result that fills the buffer may have been cut
    // short, so it is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A file of root's is told without its change time (FileStamp).
FileStamp stamped(FileStamp stamp) {
    if (stamp.owner == 0) stamp.changed = 0;
    return stamp;
}

std::string procExe(pid_t pid) {
    return "/proc/" + std::to_string(pid) + "/exe";
}

Verified verified(const Signature& signature, const ProgramId& program) {
    return {Identity{signature.identifier, signature.teamIdentifier, signature.publicKey}, program.path,
            program.stamp};
}

// Checks the signature of the program process `pid` runs against the file it
// really runs (/proc/<pid>/exe): opened once, and named and stamped through
// that opening, so that what is judged is one file. The cheap checks first, so
// that only a signature of our own team makes the program worth reading.
std::variant<Verified, Refusal, Unread> examined(pid_t pid, uid_t user,
                                                 const std::optional<std::string>& expectedIdentifier,
                                                 const std::optional<std::string>& expectedKey,
                                                 HashCache& cache) {
    // Opening through /proc/<pid>/exe gives the very file the process runs, even when its path now
    // names another one.
    Fd file(::open(procExe(pid).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Refusal{"its program cannot be found"};
    // /proc/self/fd/<n> names the file behind this descriptor.
    auto path = executableOf("/proc/self/fd/" + std::to_string(file.get()));
    if (!path) return Refusal{"its program cannot be found"};
    const ProgramId program{stampOf(st), *path};
    auto where = signaturePath(*path);
    // A program outside a bundle's Contents/MacOS has no signature path and counts as unsigned.
    auto content = where ? readSignatureFile(*where) : SignatureFile{};
    if (!content.readable) return Refusal{"the signature of " + *path + " cannot be read now"};
    // An empty file, or one longer than the cap, is not parsed.
    auto signature = content.text && !content.text->empty() && content.text->size() <= signatureFileCap
                         ? parse(*content.text)
                         : std::nullopt;
    if (!signature) return Refusal{*path + " is not signed", program};
    // An identifier or a key is compared only when the caller names one.
    if (expectedIdentifier && signature->identifier != *expectedIdentifier)
        return Refusal{*path + " is signed as " + signature->identifier, program};
    if (expectedKey && signature->publicKey != *expectedKey)
        return Refusal{*path + " is signed by another team (" + signature->teamIdentifier + ")", program};
    if (!selfConsistent(*signature))
        return Refusal{*path + " carries a signature that does not verify", program};
    if (program.stamp.size > programFileCap)
        return Refusal{*path + " is larger than any program of the bundle (" +
                           std::to_string(program.stamp.size) + " bytes)",
                       program};
    // A hash known for this exact stamp saves reading the file, and the lookup counts as a use by
    // this user.
    auto hash = cache.known(program.stamp, user);
    // Unknown stamp: the caller must pass this Unread to readProgram.
    if (!hash) return Unread{pid, program, *signature};
    if (*hash != signature->sha256) return Refusal{*path + " has changed since it was signed", program};
    return verified(*signature, program);
}

} // namespace

std::optional<std::string> signaturePath(const std::string& executable) {
    const std::string macos = directoryOf(executable);
    const std::string contents = directoryOf(macos);
    // For example, /A/X.app/Contents/MacOS/tool gives /A/X.app/Contents/_CodeSignature/tool.sig;
    // any other layout gives none.
    if (nameOf(macos) != "MacOS" || nameOf(contents) != "Contents") return std::nullopt;
    return contents + "/_CodeSignature/" + nameOf(executable) + ".sig";
}

std::string teamIdentifierFor(std::string_view publicKey) {
    initialiseSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(publicKey.data()),
                       publicKey.size());
    // Upper-case letters and digits, like the Mac's ten-character team identifiers.
    static constexpr char alphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string team;
    for (std::size_t i = 0; i < teamIdentifierLength; ++i)
        team.push_back(alphabet[digest[i] % (sizeof alphabet - 1)]);
    return team;
}

std::string signedMessage(std::string_view identifier, std::string_view teamIdentifier,
                          std::string_view sha256) {
    std::string message(messageHeader);
    // For example, identifier a.b, team T and hash h give the header followed by "a.b\nT\nh\n".
    message.append(identifier).append("\n").append(teamIdentifier).append("\n").append(sha256).append("\n");
    return message;
}

std::string serialise(const Signature& s) {
    nlohmann::json object = {{"identifier", s.identifier},
                             {"teamIdentifier", s.teamIdentifier},
                             {"sha256", s.sha256},
                             {"publicKey", s.publicKey},
                             {"signature", s.signature}};
    // Written with two-space indents and a final newline; parse reads back only the five string
    // fields.
    return object.dump(2) + "\n";
}

std::optional<Signature> parse(std::string_view content) {
    auto object = nlohmann::json::parse(content, nullptr, false);
    // Parsing with exceptions off gives a discarded value for bad JSON.
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    Signature s{text(object, "identifier"), text(object, "teamIdentifier"), text(object, "sha256"),
                text(object, "publicKey"), text(object, "signature")};
    // Lengths are counted in hex digits: 64 for the hash, 64 for the public key and 128 for the
    // signature.
    if (s.identifier.empty() || s.teamIdentifier.empty() || s.sha256.size() != 2 * crypto_hash_sha256_BYTES ||
        s.publicKey.size() != 2 * crypto_sign_PUBLICKEYBYTES || s.signature.size() != 2 * crypto_sign_BYTES)
        return std::nullopt;
    return s;
}

std::optional<std::string> sha256OfFile(int fd, std::optional<std::chrono::steady_clock::time_point> until) {
    initialiseSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<unsigned char, 64 * 1024> buffer{};
    for (off_t at = 0;;) {
        // pread reads at an explicit offset and leaves the descriptor's position alone.
        ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0) return std::nullopt;
        // A read of zero bytes ends the file; an empty file hashes to the SHA-256 of nothing.
        if (n == 0) break;
        // The deadline is checked once per 64 KiB block, so a slow or huge file gives no hash
        // rather than a late one.
        if (until && std::chrono::steady_clock::now() > *until) return std::nullopt;
        crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(n));
        at += n;
    }
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state, digest.data());
    return hex::encode(digest);
}

bool selfConsistent(const Signature& s) {
    initialiseSodium();
    auto key = hex::decode(s.publicKey);
    auto signature = hex::decode(s.signature);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES || !signature ||
        signature->size() != crypto_sign_BYTES)
        return false;
    std::string keyBytes(key->begin(), key->end());
    // The team identifier must be the one derived from the key, so a signature cannot claim
    // another team with its own key.
    if (teamIdentifierFor(keyBytes) != s.teamIdentifier) return false;
    auto message = signedMessage(s.identifier, s.teamIdentifier, s.sha256);
    // The signature must verify over the rebuilt message, which binds the identifier, the team and
    // the file's hash together.
    return crypto_sign_verify_detached(signature->data(),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       key->data()) == 0;
}

FileStamp stampOf(const struct stat& st) {
    return stamped({st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                    st.st_uid, static_cast<mode_t>(st.st_mode & 07777)});
}

bool changedByRootAlone(const FileStamp& before, const FileStamp& after) {
    // True only when both stamps name one file (the same device and inode), owned by root and
    // writable by neither group nor others.
    auto rootsAlone = [](const FileStamp& s) { return s.owner == 0 && (s.mode & (S_IWGRP | S_IWOTH)) == 0; };
    return before.device == after.device && before.inode == after.inode && rootsAlone(before) &&
           rootsAlone(after);
}

std::optional<FileStamp> programStamp(pid_t pid) {
    struct stat st {};
    // stat follows the link, so the stamp is that of the executable itself.
    if (pid <= 0 || ::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<ProgramId> runningProgram(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    auto path = executableOf(link);
    struct statx st {};
    // Whatever the file system would say now, the kernel's copy of the
    // attributes: a stamp changed through this kernel is in it.
    if (!path || ::statx(AT_FDCWD, link.c_str(), AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &st) != 0)
        return std::nullopt;
    auto nanos = [](const statx_timestamp& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    // These are the same fields stampOf takes, read from statx, so stamps from the two can be
    // compared.
    return ProgramId{
        stamped({static_cast<dev_t>(makedev(st.stx_dev_major, st.stx_dev_minor)),
                 static_cast<ino_t>(st.stx_ino), static_cast<off_t>(st.stx_size), nanos(st.stx_mtime),
                 nanos(st.stx_ctime), st.stx_uid, static_cast<mode_t>(st.stx_mode & 07777)}),
        *path};
}

std::optional<std::string> HashCache::known(const FileStamp& stamp, uid_t user) {
    std::lock_guard lock(mutex_);
    auto it = hashes_.find(stamp);
    if (it == hashes_.end()) return std::nullopt;
    // A hit counts as a fresh use, moving the stamp to the back of this user's list.
    keptBy(user, stamp);
    return it->second;
}

bool HashCache::has(const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    return hashes_.contains(stamp);
}

void HashCache::keep(const FileStamp& stamp, uid_t user, std::string hash) {
    std::lock_guard lock(mutex_);
    // A second hash for the same stamp replaces the first.
    hashes_[stamp] = std::move(hash);
    keptBy(user, stamp);
}

// Each user keeps an ordered list of at most keptPerUser stamps, with the newest last. keepers_
// counts the users holding each stamp.
void HashCache::keptBy(uid_t user, const FileStamp& stamp) {
    auto release = [this](const FileStamp& s) {
        // Dropping one user's hold removes the hash only when no user holds it any longer.
        if (--keepers_[s] > 0) return;
        keepers_.erase(s);
        hashes_.erase(s);
    };
    // keeps_ only grows, so it ranks each user by their last use.
    lastKept_[user] = ++keeps_;
    auto& kept = keptBy_[user];
    // A stamp already held is only moved to the back; its keeper count stays the same.
    if (auto it = std::find(kept.begin(), kept.end(), stamp); it != kept.end()) {
        kept.erase(it);
        kept.push_back(stamp);
        return;
    }
    kept.push_back(stamp);
    ++keepers_[stamp];
    // Past keptPerUser, the stamp this user used longest ago is released.
    if (kept.size() > keptPerUser) {
        release(kept.front());
        kept.pop_front();
    }
    // Past keptUsers users, the user with the lowest rank is released in whole.
    if (keptBy_.size() <= keptUsers) return;
    // The user that kept nothing for longest lets go of its hashes.
    auto oldest = std::min_element(lastKept_.begin(), lastKept_.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first;
    // Its stamps are released one by one, so a hash that another user still holds survives.
    for (const auto& s : keptBy_[oldest])
        release(s);
    keptBy_.erase(oldest);
    lastKept_.erase(oldest);
}

std::optional<Identity> ownIdentity() {
    HashCache fresh; // knows no hash: the program is read
    // No identifier or key is required. With an empty cache, examined gives either Unread or a
    // refusal.
    auto checked = examined(::getpid(), ::getuid(), std::nullopt, std::nullopt, fresh);
    auto* unread = std::get_if<Unread>(&checked);
    if (!unread) return std::nullopt;
    // Hashing its own program is allowed one minute.
    auto read =
        readProgram(*unread, ::getuid(), fresh, std::chrono::steady_clock::now() + std::chrono::minutes(1));
    auto* verified = std::get_if<Verified>(&read);
    if (!verified) return std::nullopt;
    return verified->identity;
}

std::variant<Verified, Refusal, Unread> checkProcess(pid_t pid, uid_t user, std::string_view identifier,
                                                     const Identity& team, HashCache& cache) {
    // A pid of zero or less names no single process.
    if (pid <= 0) return Refusal{"its process is unknown"};
    return examined(pid, user, std::string(identifier), team.publicKey, cache);
}

std::variant<Verified, Refusal> readProgram(const Unread& unread, uid_t user, HashCache& cache,
                                            std::chrono::steady_clock::time_point until) {
    const auto& [stamp, path] = unread.program;
    Fd file(::open(procExe(unread.pid).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // Another file now, or the same written since: judged by the next check, not this one.
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0) return Refusal{path + " changed before it was read"};
    // This refusal carries no program, and it tells whether root alone could have made the change.
    if (stampOf(st) != stamp)
        return Refusal{path + " changed before it was read", std::nullopt,
                       changedByRootAlone(stamp, stampOf(st))};
    auto hash = sha256OfFile(file.get(), until);
    // A missed deadline and a read error are reported alike; the stamp is taken again after
    // hashing.
    if (!hash || ::fstat(file.get(), &st) != 0) return Refusal{path + " cannot be read in time"};
    if (stampOf(st) != stamp)
        return Refusal{path + " changed while it was read", std::nullopt,
                       changedByRootAlone(stamp, stampOf(st))};
    // The hash is kept even when it does not match, so the next check of the unchanged file
    // refuses without reading it again.
    cache.keep(stamp, user, *hash);
    if (*hash != unread.signature.sha256)
        return Refusal{path + " has changed since it was signed", unread.program};
    return verified(unread.signature, unread.program);
}

bool signatureMissing(int error) {
    // Only these two errors mean that nothing is there.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace platform::codesign
