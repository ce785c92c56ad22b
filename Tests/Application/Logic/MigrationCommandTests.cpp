/*
 * Checks that migrationCommand puts the uninstaller path, single-quoted, into a fixed sudo bash
 * line ending in --keep-data, and that shellQuoted survives a real shell. Whatever the path holds,
 * including quotes, $( ), backticks, backslashes or newlines, the second test runs the quoted word
 * through sh and expects it back byte for byte.
 */
#include "Logic/Service/MigrationCommand.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

TEST(MigrationCommand, ThePathStaysOneWordWhateverItHolds) {
    struct Case {
        const char* path;
        const char* line;
    };
    const Case cases[] = {
        {"/Applications/Tovrin.app/Contents/Resources/uninstall-service.sh",
         "sudo bash '/Applications/Tovrin.app/Contents/Resources/uninstall-service.sh' --keep-data"},
        {"/Users/a b/Tovrin.app/u.sh", "sudo bash '/Users/a b/Tovrin.app/u.sh' --keep-data"},
        {"/x/it's/u.sh", "sudo bash '/x/it'\\''s/u.sh' --keep-data"},
        {"/x/\"$(rm -rf ~)\"/`id`/u.sh", "sudo bash '/x/\"$(rm -rf ~)\"/`id`/u.sh' --keep-data"},
        {"/x/back\\slash/u.sh", "sudo bash '/x/back\\slash/u.sh' --keep-data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::migrationCommand(c.path), c.line) << c.path;
}

// What a shell makes of the quoted word: the path itself, as one argument.
TEST(MigrationCommand, AShellReadsTheQuotedWordBackUnchanged) {
    for (const std::string word : {"plain", "it's", "'", "''", "$(id)", "`id`", "a\"b", "\\", "*", "a\nb"}) {
        // The word is quoted twice: once inside the printf script and again for sh -c. The
        // trailing "|" shows where the word ends, so a newline inside "a\nb" survives the
        // comparison.
        const std::string script = "printf '%s|' " + app::shellQuoted(word);
        FILE* shell = ::popen(("sh -c " + app::shellQuoted(script)).c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string out;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, shell))
            out += chunk;
        ::pclose(shell);
        EXPECT_EQ(out, word + "|") << word;
    }
}
