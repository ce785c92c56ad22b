// tovrin-codesign: the build's signing tool.
//
//   tovrin-codesign key KEYFILE                       makes a team key there unless one exists
//   tovrin-codesign sign KEYFILE IDENTIFIER PROGRAM   signs a program of a bundle's Contents/MacOS
//
// The key file holds the Ed25519 secret key in hex, readable by its owner only.

#include "Platform/AtomicFile.hpp"
#include "Platform/CodeSignature.hpp"
#include "Platform/Hex.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sodium.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace codesign = platform::codesign;

namespace {

int usage() {
    std::cerr << "usage: tovrin-codesign key KEYFILE\n"
                 "       tovrin-codesign sign KEYFILE IDENTIFIER PROGRAM\n";
    // 64 is the conventional usage-error exit status (EX_USAGE).
    return 64;
}

int fail(const std::string& message) {
    std::cerr << "tovrin-codesign: " << message << "\n";
    return 1;
}

// An Ed25519 secret key in libsodium's form holds its public half, which is copied out here. It
// comes back as raw bytes in a string for teamIdentifierFor and for hex encoding.
std::string publicKeyOf(const std::array<unsigned char, crypto_sign_SECRETKEYBYTES>& secret) {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pub{};
    crypto_sign_ed25519_sk_to_pk(pub.data(), secret.data());
    return std::string(pub.begin(), pub.end());
}

int makeKey(const std::string& path) {
    if (::access(path.c_str(), F_OK) == 0) return 0; // one key per build tree: never replaced
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pub{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    crypto_sign_keypair(pub.data(), secret.data());
    // The parent directories come first, since open with O_CREAT makes only the file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // O_EXCL makes the create fail if another run made the file after the access check, and mode
    // 0600 keeps the key owner-only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(path + ": " + std::strerror(errno));
    std::string content = platform::hex::encode(secret) + "\n";
    bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    sodium_memzero(secret.data(), secret.size());
    // A failed write or close removes the partial file; otherwise the access check would keep a
    // broken key forever.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return fail(path + ": could not write the key");
    }
    std::cout << "team " << codesign::teamIdentifierFor(std::string(pub.begin(), pub.end()))
              << ": new key in " << path << "\n";
    return 0;
}

// Reads the first whitespace-delimited token, so a trailing newline is ignored. False when the
// file is missing or empty, when decoding gives nothing, or when the bytes are not exactly one
// secret key long.
bool readKey(const std::string& path, std::array<unsigned char, crypto_sign_SECRETKEYBYTES>& secret) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text)) return false;
    auto bytes = platform::hex::decode(text);
    // The text and the decoded bytes are wiped once they are no longer needed.
    sodium_memzero(text.data(), text.size());
    if (!bytes || bytes->size() != secret.size()) return false;
    std::copy(bytes->begin(), bytes->end(), secret.begin());
    sodium_memzero(bytes->data(), bytes->size());
    return true;
}

int sign(const std::string& keyPath, const std::string& identifier, const std::string& program) {
    // The signature's place is worked out first, so a program outside a bundle's Contents/MacOS
    // fails before the key is read.
    auto where = codesign::signaturePath(program);
    if (!where) return fail(program + " is not in a bundle's Contents/MacOS");
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    if (!readKey(keyPath, secret)) return fail(keyPath + ": no team key");
    int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    // Hashes through the open descriptor; a failed open and a failed hash give the same message.
    auto hash = fd >= 0 ? codesign::sha256OfFile(fd) : std::nullopt;
    if (fd >= 0) ::close(fd);
    if (!hash) return fail(program + ": cannot be read");

    codesign::Signature s;
    s.identifier = identifier;
    auto pub = publicKeyOf(secret);
    s.publicKey = platform::hex::encode({reinterpret_cast<const uint8_t*>(pub.data()), pub.size()});
    s.teamIdentifier = codesign::teamIdentifierFor(pub);
    s.sha256 = *hash;
    // The signed message covers the identifier, the team and the hash in the form signedMessage
    // builds. The team itself is derived from the public key.
    auto message = codesign::signedMessage(s.identifier, s.teamIdentifier, s.sha256);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret.data());
    // Wiped right after signing, before any write that might fail.
    sodium_memzero(secret.data(), secret.size());
    s.signature = platform::hex::encode(signature);

    std::filesystem::create_directories(std::filesystem::path(*where).parent_path());
    // Goes by temporary file and rename, so the signature file is never seen half-written.
    if (!platform::writeFileAtomically(*where, codesign::serialise(s))) return fail(*where + ": could not be written");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // sodium_init must succeed before any libsodium call, key generation included.
    if (sodium_init() < 0) return fail("libsodium cannot start");
    // These are the arguments after the program name; anything but the two exact forms prints
    // usage.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "key") return makeKey(std::string(args[1]));
    if (args.size() == 4 && args[0] == "sign")
        return sign(std::string(args[1]), std::string(args[2]), std::string(args[3]));
    return usage();
}
