/*
 * Checks path handling with tables of inputs and expected results, then file checks and opening
 * against a real temporary directory. The table tests work on text alone and need none of their
 * paths to exist.
 */
#include <ZolUtil/Path.h>

#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

TEST(Path, PathIsURL)
{
    // A URL needs a scheme before "://" that starts with a letter and has no space. "C:\\movies"
    // has a colon but no "://", and "://x" has an empty scheme.
    const struct { const char* path; bool url; } cases[] = {
        {"http://host/a.mov", true}, {"rtmp://h/live", true}, {"file:///tmp/a.mov", true},
        {"svn+ssh://h/x", true}, {"/tmp/a.mov", false}, {"a.mov", false}, {"://x", false},
        {"C:\\movies\\a.mov", false}, {"1http://x", false}, {"my dir://x", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZolUtil::pathIsURL(c.path), c.url) << c.path;
}

TEST(Path, ExtensionAndBasename)
{
    // The extension follows the last dot of the last component, so "dir.d/file" has none and
    // "29.97.stdinfb" gives "stdinfb". Case is kept, and a trailing slash is ignored for the
    // basename.
    const struct { const char* path; const char* extension; const char* basename; } cases[] = {
        {"/a/b/shot.0001.exr", "exr", "shot.0001.exr"},
        {"exr,start=5,end=7,fps=29.97.stdinfb", "stdinfb", "exr,start=5,end=7,fps=29.97.stdinfb"},
        {"dir.d/file", "", "file"},
        {"noext", "", "noext"},
        {"trailing.", "", "trailing."},
        {"x.EXR", "EXR", "x.EXR"},
        {"/a/b/", "", "b"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ZolUtil::extension(c.path), c.extension) << c.path;
        EXPECT_EQ(ZolUtil::basename(c.path), c.basename) << c.path;
    }
}

TEST(Path, PathConform)
{
    // Purely textual: ".." removes the component before it, stays when it leads a relative path,
    // and vanishes at the root. URLs come back unchanged, double slashes included.
    const struct { const char* path; const char* expected; } cases[] = {
        {"/usr//share/./fonts/", "/usr/share/fonts"},
        {"a/b/../c", "a/c"},
        {"../x/./y", "../x/y"},
        {"/../etc", "/etc"},
        {"C:\\fonts\\a.ttf", "C:/fonts/a.ttf"},
        {"./", "."},
        {"/", "/"},
        {"", ""},
        {"http://host//a/../b", "http://host//a/../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZolUtil::pathConform(c.path), c.expected) << c.path;
}

TEST(Path, FileChecksAndOpen)
{
    ZolTest::TempDir dir;
    const std::string file = dir.file("f.txt");
    std::ofstream(file) << "text";
    EXPECT_TRUE(ZolUtil::fileExists(file));
    EXPECT_TRUE(ZolUtil::fileExists(dir.path()));
    EXPECT_FALSE(ZolUtil::fileExists(dir.file("none")));
    EXPECT_FALSE(ZolUtil::fileExists(""));
    EXPECT_TRUE(ZolUtil::isWritable(file));
    EXPECT_TRUE(ZolUtil::isWritable(dir.path()));
    EXPECT_FALSE(ZolUtil::isWritable(dir.file("none")));
    // Root may write whatever the mode says, so the read-only check would fail for it.
    if (::geteuid() != 0)
    {
        ::chmod(file.c_str(), 0444);
        EXPECT_FALSE(ZolUtil::isWritable(file));
    }

    std::FILE* opened = ZolUtil::fopen(file, "rb");
    ASSERT_NE(opened, nullptr);
    // One byte more than is read, so the zero left at the end terminates the string.
    char text[5] = {};
    EXPECT_EQ(std::fread(text, 1, 4, opened), 4u);
    EXPECT_STREQ(text, "text");
    std::fclose(opened);
    // A file that cannot be opened gives a null pointer, not an exception.
    EXPECT_EQ(ZolUtil::fopen(dir.file("none"), "rb"), nullptr);
}
