/*
 * Tests for directoryOf and nameOf, which split a path into its directory and last name, and for
 * removeTree. removeTree deletes a tree and any links in it, or a link standing in its place,
 * without following them. It returns an errno-style code: 0 on success or when nothing is there,
 * and ENOTDIR when a component of the path is not a directory.
 */
#include "Platform/Directories.hpp"
#include "Platform/SysRoot.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PathParts, DirectoryAndNameOfEveryShape) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    // A bare name gives "." as its directory, a file at the root gives "/", and a trailing slash
    // gives the whole path as the directory with an empty name.
    for (const Case& c :
         {Case{"/a/b/c.json", "/a/b", "c.json"}, Case{"/c.json", "/", "c.json"},
          Case{"c.json", ".", "c.json"}, Case{"a/c.json", "a", "c.json"}, Case{"/a/", "/a", ""}}) {
        EXPECT_EQ(platform::directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(platform::nameOf(c.path), c.name) << c.path;
    }
}

// The root service deletes its data this way: a link inside, or in place of
// the tree itself, goes without what it points to.
TEST(RemoveTree, TakesTheTreeAndItsLinksButNothingTheyPointTo) {
    const fs::path dir = platform::systemPath("/remove-tree");
    fs::remove_all(dir);
    fs::create_directories(dir / "tree/History");
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere/keep") << "x";
    std::ofstream(dir / "tree/History/2026-12-15.jsonl") << "{}";
    // One link sits inside the tree and the next stands in place of a tree; both point at the
    // directory that must survive.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tree/link");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked-tree");

    EXPECT_EQ(platform::removeTree(dir / "tree"), 0);
    // symlink_status makes a leftover link count as existing even though it would dangle.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
    EXPECT_EQ(platform::removeTree(dir / "linked-tree"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "linked-tree")));
    EXPECT_TRUE(fs::exists(dir / "elsewhere/keep"));

    EXPECT_EQ(platform::removeTree(dir / "tree"), 0) << "nothing there is nothing left";
    // The component keep is a regular file, so the result is ENOTDIR, unlike an absent path, which
    // gives 0.
    EXPECT_EQ(platform::removeTree(dir / "elsewhere/keep/below"), ENOTDIR);
}

} // namespace
