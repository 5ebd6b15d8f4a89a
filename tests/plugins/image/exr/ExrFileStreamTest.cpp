// The input adapter over the host's file stream.
#include <Exr/FileStreamIStream.h>
#include <ZolTest/TempDir.h>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Each byte holds its own offset, so a value read back tells where it came from. The file is
// closed on return, before a caller opens it.
std::string hundredByteFile(const ZolTest::TempDir& dir)
{
    const std::string path = dir.file("bytes.bin");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 100; ++i) out.put(char(i));
    return path;
}

TEST(ExrFileStream, ReadsWholeRequestsAndRefusesShortOnes)
{
    ZolTest::TempDir dir;
    ZolFB::Exr::FileStreamIStream stream(hundredByteFile(dir), ZolUtil::FileStream::Buffered, 61440, 16);
    EXPECT_TRUE(stream.isMemoryMapped());
    char buffer[60];
    // The result says whether bytes remain, not whether the read worked: 60 of 100 gives true, and
    // the final 40 give false although they are delivered.
    EXPECT_TRUE(stream.read(buffer, 60));
    EXPECT_EQ(stream.tellg(), 60u);
    EXPECT_EQ(buffer[59], 59);
    // Only 40 bytes are left: the read is refused and nothing moves.
    try
    {
        stream.read(buffer, 60);
        FAIL() << "a short read was served";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Incomplete EXR file: 100 bytes");
    }
    // An unchanged position lets the exact 40-byte read below still succeed.
    EXPECT_EQ(stream.tellg(), 60u);
    EXPECT_FALSE(stream.read(buffer, 40));
    EXPECT_EQ(stream.tellg(), 100u);
    EXPECT_THROW(stream.read(buffer, 1), ZolExc::Exception);
}

TEST(ExrFileStream, MemoryMappedReadsStayInsideTheFile)
{
    ZolTest::TempDir dir;
    ZolFB::Exr::FileStreamIStream stream(hundredByteFile(dir), ZolUtil::FileStream::Buffered, 61440, 16);
    // From offset 90, ten bytes end exactly at the file size and are served; eleven pass it by one
    // and are refused.
    stream.seekg(90);
    const char* p = stream.readMemoryMapped(10);
    EXPECT_EQ(p[0], 90);
    EXPECT_EQ(stream.tellg(), 100u);
    stream.seekg(90);
    try
    {
        stream.readMemoryMapped(11);
        FAIL() << "read past the end";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Past end of FileStreamIStream");
    }
    // Seeking past the end is accepted and the next read throws. A check that subtracts 1000 from
    // 100 in unsigned arithmetic would wrap and let it through.
    stream.seekg(1000);
    char one;
    EXPECT_THROW(stream.read(&one, 1), ZolExc::Exception);
    EXPECT_THROW(stream.readMemoryMapped(1), ZolExc::Exception);
}

} // namespace
