// The MP4 file library stand-in over our box reader: tracks, sample entries
// and the properties of their atoms, and files whose boxes lie about their sizes.
#include "MP4BoxBytes.h"

#include <ZolTest/TempDir.h>
#include <gtest/gtest.h>
#include <mp4v2/mp4v2.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using MP4Test::bigEndian;
using MP4Test::box;
using MP4Test::movie;

// The box takes 8 + 4 + 3 x 2 = 18 bytes. The transfer code 16 differs from the two 9s beside it,
// so a reader that takes the wrong field for it is noticed.
const std::string nclc = MP4Test::nclcColour(9, 16, 9);
const char* const colr = "moov.trak[0].mdia.minf.stbl.stsd.avc1.colr";

class MP4BoxReader : public ::testing::Test
{
  protected:
    // Keeps the handle in m_handle for TearDown to close. A second call overwrites it without
    // closing, so a test that opens several files closes m_handle before each call.
    MP4FileHandle open(const std::string& bytes)
    {
        const std::string path = m_dir.file("movie.mp4");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before MP4Read opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        m_handle = MP4Read(path.c_str());
        return m_handle;
    }
    void TearDown() override { MP4Close(m_handle); }

    ZolTest::TempDir m_dir;
    MP4FileHandle m_handle = MP4_INVALID_FILE_HANDLE;
};

// Returns 99999 when the property cannot be read. A 16-bit colour code ends at 65535, so no real
// code can be mistaken for that answer.
uint64_t integer(MP4FileHandle file, const std::string& name)
{
    uint64_t value = 0;
    if (!MP4GetIntegerProperty(file, name.c_str(), &value)) return 99999;
    return value;
}

} // namespace

TEST_F(MP4BoxReader, FindsTracksSampleEntriesAndColourCodes)
{
    // Two other boxes come first, so the reader has to step over them by their sizes (the 'mdat'
    // is 108 bytes) to reach the movie.
    MP4FileHandle file = open(box("ftyp", "isom") + box("mdat", std::string(100, 'x')) + movie(nclc));
    ASSERT_NE(file, MP4_INVALID_FILE_HANDLE);
    EXPECT_EQ(MP4FindTrackId(file, 0), 7u);
    EXPECT_EQ(MP4FindTrackId(file, 1), MP4_INVALID_TRACK_ID);
    EXPECT_EQ(MP4FindTrackId(file, 0, "soun"), MP4_INVALID_TRACK_ID);
    EXPECT_STREQ(MP4GetTrackMediaDataName(file, 7), "avc1");
    EXPECT_TRUE(MP4HaveAtom(file, colr));
    EXPECT_FALSE(MP4HaveAtom(file, "moov.trak[1]"));
    const char* type = nullptr;
    ASSERT_TRUE(MP4GetStringProperty(file, (std::string(colr) + ".colorParameterType").c_str(), &type));
    EXPECT_STREQ(type, "nclc");
    EXPECT_EQ(integer(file, std::string(colr) + ".primariesIndex"), 9u);
    EXPECT_EQ(integer(file, std::string(colr) + ".transferFunctionIndex"), 16u);
    EXPECT_EQ(integer(file, std::string(colr) + ".matrixIndex"), 9u);
    // An 'nclc' description has no range field, so the lookup has to fail.
    EXPECT_EQ(integer(file, std::string(colr) + ".range"), 99999u);
}

TEST_F(MP4BoxReader, HandsOverProfileBytes)
{
    MP4FileHandle file =
        open(movie(box("colr", "prof" + std::string("ICC!")) + box("ACLR", "ACLR0001" + bigEndian(2, 4))));
    ASSERT_NE(file, MP4_INVALID_FILE_HANDLE);
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(MP4GetBytesProperty(file, (std::string(colr) + ".iccProfile").c_str(), &bytes, &size));
    // The profile is raw bytes without a terminator, so the string is built from the returned
    // size.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "ICC!");
    // The caller owns the returned buffer and releases it with MP4Free.
    MP4Free(bytes);
    EXPECT_EQ(integer(file, std::string(colr) + ".primariesIndex"), 99999u);
    EXPECT_EQ(integer(file, "moov.trak[0].mdia.minf.stbl.stsd.avc1.ACLR.range"), 2u);
}

TEST_F(MP4BoxReader, StopsAtBoxesThatLieAboutTheirSize)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool opens;
        bool hasColour;
    };
    // The size 9 is honest, 8 for the header and 1 of payload, so the atom exists while its
    // four-character type cannot be read.
    const std::string shortColour = bigEndian(9, 4) + "colr" + "n";      // payload too small for its fields
    const std::string longColour = bigEndian(4000, 4) + "colr" + "nclc"; // beyond its sample entry
    // A size of 1 means that a 64-bit size follows the type. With all bits set, adding it to an
    // offset would wrap round.
    const std::string hugeColour = bigEndian(1, 4) + "colr" + bigEndian(~0ull, 8);
    const std::string fullMovie = movie(nclc);
    const Case cases[] = {
        {"short colour", movie(shortColour), true, true},
        {"long colour", movie(longColour), true, false},
        {"huge colour", movie(hugeColour), true, false},
        {"truncated movie", fullMovie.substr(0, fullMovie.size() - 5), false, false},
        {"movie larger than file", bigEndian(1u << 30, 4) + fullMovie.substr(4), false, false},
        {"box below header size", bigEndian(4, 4) + "free" + fullMovie, false, false},
        {"no movie", box("ftyp", "isom"), false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases)
    {
        // Closes the previous case's file, since open() replaces m_handle. The last one is left to
        // TearDown.
        MP4Close(m_handle);
        MP4FileHandle file = open(c.bytes);
        EXPECT_EQ(file != MP4_INVALID_FILE_HANDLE, c.opens) << c.name;
        // Where opening failed, this and the property lookups get the invalid handle and must
        // answer "not there".
        EXPECT_EQ(MP4HaveAtom(file, colr), c.hasColour) << c.name;
        EXPECT_EQ(integer(file, std::string(colr) + ".primariesIndex"), 99999u) << c.name;
        const char* type = nullptr;
        EXPECT_FALSE(MP4GetStringProperty(file, (std::string(colr) + ".colorParameterType").c_str(), &type)) << c.name;
    }
}

TEST_F(MP4BoxReader, RefusesToWrite)
{
    EXPECT_THROW(MP4Modify(m_dir.file("movie.mp4").c_str()), std::runtime_error);
    EXPECT_THROW(MP4AddColr(MP4_INVALID_FILE_HANDLE, 1, 1, 1, 1), std::runtime_error);
}
