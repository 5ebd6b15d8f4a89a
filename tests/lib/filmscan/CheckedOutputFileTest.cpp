// Output files that reach the disk whole or not at all.
#include <FilmScan/CheckedOutputFile.h>

#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/TempDir.h>
#include <gtest/gtest.h>

#include <vector>
#include <sys/stat.h>

using ZolFB::FilmScan::CheckedOutputFile;

namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

TEST(CheckedOutputFile, CommittedFilesStay)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("ok.bin");
    {
        // The inner scope destroys the object before the file is looked for, so a committed file
        // is shown to survive the destructor.
        CheckedOutputFile file(path);
        ASSERT_TRUE(file.good());
        EXPECT_TRUE(file.write("abcd", 4));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_TRUE(exists(path));
}

TEST(CheckedOutputFile, UncommittedFilesAreRemoved)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("dropped.bin");
    {
        CheckedOutputFile file(path);
        // Without a commit, leaving the scope has to remove what was written.
        file.write("abcd", 4);
    }
    EXPECT_FALSE(exists(path));
}

TEST(CheckedOutputFile, AFullDiskIsReportedAndLeavesNoFile)
{
    ZolTest::TempDir dir;
    const std::string path = dir.file("full.bin");
    // A file-size limit makes writes fail the way a full disk does.
    bool committed;
    std::string error;
    {
        // Declared before the file, the limit is destroyed after it and so still holds during the
        // file's cleanup. The 100000 bytes below go well past 4096.
        ZolTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        CheckedOutputFile file(path);
        const std::vector<char> data(100000, 'x');
        file.write(data.data(), data.size());
        // The result of write() is not tested, so commit() has to report the failure by itself.
        committed = file.commit();
        // The text is copied out while the object still exists.
        error = file.errorText();
    }
    EXPECT_FALSE(committed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(exists(path));
}

TEST(CheckedOutputFile, AnUnopenableFileIsNotGood)
{
    CheckedOutputFile file("/nonexistent-dir/x.bin");
    EXPECT_FALSE(file.good());
    EXPECT_FALSE(file.commit());
}
