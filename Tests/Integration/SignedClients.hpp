#pragma once

#include "MacSimFixture.hpp"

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

// What the client printed, without its line end.
inline std::string run(const fs::path& client, const std::vector<std::string>& args) {
    auto result = tovrin::test::runProgram(client, args, std::chrono::seconds(40));
    auto out = result.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace signed_clients
