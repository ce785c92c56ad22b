#pragma once

#include "MacSimFixture.hpp"
#include "Platform/CodeSignature.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Copies of the test's message client, each in its own bundle in the test's
// root, signed as each case needs.
namespace signed_clients {

namespace fs = std::filesystem;

enum class Client { application, unsignedCopy, changedByte, otherTeam, otherIdentifier };

inline const char* name(Client c) {
    switch (c) {
    case Client::application:
        return "signed application";
    case Client::unsignedCopy:
        return "unsigned";
    case Client::changedByte:
        return "one byte changed after signing";
    case Client::otherTeam:
        return "signed by another team";
    case Client::otherIdentifier:
        return "signed as another identifier";
    }
    return "?";
}

// A copy of `program` as Contents/MacOS/`file` of `bundle`.app in the test's root.
inline fs::path bundled(const fs::path& program, const std::string& bundle, const std::string& file) {
    auto dir = tovrin::test::systemRoot() / "Apps" / (bundle + ".app") / "Contents" / "MacOS";
    fs::create_directories(dir);
    fs::copy_file(program, dir / file, fs::copy_options::overwrite_existing);
    return dir / file;
}

inline bool sign(const fs::path& program, const std::string& identifier,
                 const fs::path& key = TOVRIN_TEAM_KEY) {
    return tovrin::test::runProgram(TOVRIN_CODESIGN, {"sign", key.string(), identifier, program.string()})
               .exitCode == 0;
}

inline fs::path otherTeamKey() {
    auto key = tovrin::test::systemRoot() / "other-team.key";
    tovrin::test::runProgram(TOVRIN_CODESIGN, {"key", key.string()});
    return key;
}

inline fs::path client(Client kind) {
    auto program =
        bundled(TOVRIN_MESSAGE_CLIENT, std::string("Client-") + std::to_string(int(kind)), "Tovrin");
    switch (kind) {
    case Client::application:
        sign(program, "com.tovrin.Tovrin");
        break;
    case Client::unsignedCopy:
        break;
    case Client::changedByte: {
        sign(program, "com.tovrin.Tovrin");
        // The last byte belongs to the section table, which the loader never reads: the copy still runs.
        std::fstream file(program, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(-1, std::ios::end);
        char last = 0;
        file.get(last);
        file.seekp(-1, std::ios::end);
        file.put(static_cast<char>(last ^ 1));
        break;
    }
    case Client::otherTeam:
        sign(program, "com.tovrin.Tovrin", otherTeamKey());
        break;
    case Client::otherIdentifier:
        sign(program, "com.tovrin.Other");
        break;
    }
    return program;
}

// A copy of the signed `application` with its signature, in a bundle of its
// own, padded to `size` (sparse: nothing is written to disk), owned by
// `owner` ("user:group") when given, who may then re-stamp it. Just under the
// size cap, each check of a new stamp has a whole program to read.
inline fs::path paddedCopy(const fs::path& application, const std::string& bundle, std::uintmax_t size,
                           const std::string& owner = {}) {
    auto padded = bundled(application, bundle, "Tovrin");
    const auto contents = padded.parent_path().parent_path();
    fs::create_directories(contents / "_CodeSignature");
    fs::copy_file(application.parent_path().parent_path() / "_CodeSignature/Tovrin.sig",
                  contents / "_CodeSignature/Tovrin.sig", fs::copy_options::overwrite_existing);
    fs::resize_file(padded, size);
    if (!owner.empty())
        tovrin::test::runProgram("/bin/chown", {"-R", owner, contents.parent_path().string()});
    return padded;
}

inline constexpr std::uintmax_t underTheCap = platform::codesign::programFileCap - 4096;

// What the client printed, without its line end.
inline std::string run(const fs::path& client, const std::vector<std::string>& args) {
    auto result = tovrin::test::runProgram(client, args, std::chrono::seconds(40));
    auto out = result.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace signed_clients
