#include "Platform/Directories.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PathParts, DirectoryAndNameOfEveryShape) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    for (const Case& c :
         {Case{"/a/b/c.json", "/a/b", "c.json"}, Case{"/c.json", "/", "c.json"},
          Case{"c.json", ".", "c.json"}, Case{"a/c.json", "a", "c.json"}, Case{"/a/", "/a", ""}}) {
        EXPECT_EQ(platform::directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(platform::nameOf(c.path), c.name) << c.path;
    }
}

} // namespace
