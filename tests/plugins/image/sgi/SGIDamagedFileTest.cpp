// Hostile and damaged SGI files: refused with the reader's messages before
// anything large is allocated, or read as far as they go.
#include "SGIFiles.h"

#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/QuickRefusal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ZolFB;
using ZolTest::messageOf;

// Each header goes through both info() and read(), and the two must refuse it with the same
// message. The table holds only the part of the message before the path; the loop puts the rest
// together.
TEST(SGIDamagedFile, HeadersTheReaderDoesNotTakeAreRefused)
{
    SGIPlugin sgi;
    // 64 bytes cover the 2 x 2 x 3 images even at 3 bytes a value (36 bytes), so those cases
    // cannot fail for want of pixel data: only the header can be the cause.
    const std::string pixels(64, '\x10');
    // The last two cases share a message: one has 0x01db where sgiHeader() writes 474 (0x01da),
    // the other has a good magic number but stops at 300 of the 512 header bytes.
    const struct
    {
        std::string file;
        const char* message;
    } cases[] = {
        {sgiHeader(0, 1, 3, 2, 2, 3, 1) + pixels, "SGI header has non-standard values: "}, // colour-mapped
        {sgiHeader(0, 1, 4, 2, 2, 3) + pixels, "SGI header has non-standard values: "},    // dimension 4
        {sgiHeader(0, 1, 0, 2, 2, 3) + pixels, "SGI header has non-standard values: "},
        {sgiHeader(2, 1, 3, 2, 2, 3) + pixels, "SGI header has non-standard values: "},    // storage 2
        {sgiHeader(0, 3, 3, 2, 2, 3) + pixels, "SGI header has non-standard values: "},    // 3 bytes a value
        {sgiHeader(0, 1, 3, 0, 2, 3) + pixels, "SGI header has non-standard values: "},
        {sgiHeader(0, 1, 3, 2, 0, 3) + pixels, "SGI header has non-standard values: "},
        {sgiHeader(0, 1, 3, 2, 2, 0) + pixels, "SGI header has non-standard values: "},
        {sgiHeader(0, 1, 3, 65535, 65535, 1) + pixels, "SGI header has non-standard values: "},
        {std::string("\x01\xdb") + sgiHeader(0, 1, 3, 2, 2, 3).substr(2) + pixels, "Bad magic number in SGI file \""},
        {sgiHeader(0, 1, 3, 2, 2, 3).substr(0, 300), "Bad magic number in SGI file \""},
    };
    for (const auto& c : cases)
    {
        const std::string path = sgi.file("h.sgi", c.file);
        std::string message = c.message + path;
        // The magic number message puts the path in quotes. Its table entry ends with the opening
        // quote, so the closing one is added after the path.
        if (message.find("magic") != std::string::npos) message += "\"";
        EXPECT_EQ(messageOf<IOException>([&] { sgi.info(path); }), message);
        EXPECT_EQ(messageOf<IOException>([&] { sgi.read(path); }), message);
    }
    const std::string missing = sgi.dir.file("missing.sgi");
    EXPECT_EQ(messageOf<IOException>([&] { sgi.info(missing); }),
              "Unable to open SGI file \"" + missing + "\" for reading");
}

// rleSGI() derives starts and lengths from the rows it is given, so the tables always agree with
// the data here, and a case fails through the length or the content of its second row. The last
// case has no rows: 4 x 2 x 1 needs 16 bytes of tables and gets 15.
TEST(SGIDamagedFile, RunLengthTablesAndRowsThatDoNotFitAreRefused)
{
    SGIPlugin sgi;
    // 0x84 announces 4 literal values and the final 0 closes the row. The length 6 is spelled out
    // because a plain C string would lose that 0.
    const std::string good("\x84\x01\x02\x03\x04\x00", 6);
    const struct
    {
        std::string file;
        const char* message;
    } cases[] = {
        {rleSGI(4, 2, 1, {good, ""}), "IOsgi: bad RLE table: "}, // a row of length 0
        // A row longer than any coding of 4 values (4 literals, 2 counters).
        {rleSGI(4, 2, 1, {good, std::string(7, '\x01')}), "IOsgi: bad RLE table: "},
        {rleSGI(4, 2, 1, {good, "\x85\x01\x02\x03\x04\x05"}), "bad scanline: "}, // 5 values in a row of 4
        {rleSGI(4, 2, 1, {good, "\x03\x01\x02\x09"}), "bad scanline: "},
        {rleSGI(4, 2, 1, {good, "\x84\x01\x02"}), "bad scanline: "}, // literals past the row's end
        {rleSGI(4, 2, 1, {good, "\x03"}), "bad scanline: "},         // a run without its value
        {sgiHeader(1, 1, 3, 4, 2, 1) + std::string(15, '\0'), "IOsgi: premature eof or failure: "},
    };
    for (const auto& c : cases)
    {
        const std::string path = sgi.file("r.sgi", c.file);
        EXPECT_EQ(messageOf<IOException>([&] { sgi.read(path); }), c.message + path);
    }
    // A start beyond the end of the file.
    std::string beyond = rleSGI(4, 2, 1, {good, good});
    // The table of starts begins at 512, so this is the high byte of row 1's entry. Its start goes
    // from 534 to 0x7f000216 while its length stays a valid 6, which leaves the missing data as
    // the only thing to complain about.
    beyond[512 + 4] = '\x7f';
    const std::string path = sgi.file("r.sgi", beyond);
    EXPECT_EQ(messageOf<IOException>([&] { sgi.read(path); }), "IOsgi: premature eof or failure: " + path);
}

TEST(SGIDamagedFile, FilesCutAnywhereEndInAnErrorOrAPartialImage)
{
    SGIPlugin sgi;
    const std::string folder = sgi.dir.path() + "/";
    // Later steps need both files, so a failed command ends the test here.
    ASSERT_EQ(ZolTest::run("cd " + folder + " && convert -size 40x30 gradient:red-blue -depth 8 s.ppm"
                           " && convert s.ppm -compress RLE r.sgi && convert s.ppm -compress None v.sgi"),
              0);
    for (const char* name : {"r.sgi", "v.sgi"})
    {
        std::ifstream in(folder + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The cuts fall inside the header (0, 100, 511), right after it (512) and beyond it. For 3
        // planes of 30 rows the run-length tables take 720 bytes, so 600 cuts r.sgi inside its
        // tables but v.sgi inside its pixels.
        for (const size_t length : {size_t(0), size_t(100), size_t(511), size_t(512), size_t(600), bytes.size() / 8,
                                    bytes.size() / 2, bytes.size() - 1})
        {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
            const std::string path = sgi.file("cut.sgi", bytes.substr(0, length));
            sgi.expectPartialOrRefused(path);
        }
    }
}

// Through the host: small files that claim large images end at once, without
// the buffers they claim.
TEST(SGIDamagedFile, SmallFilesClaimingLargeImagesAreRefusedThroughTheHost)
{
    SGIPlugin sgi;
    // The first file claims 16000 x 16000 x 2 = 512,000,000 bytes and holds 2,000. In the second
    // each row has 2 bytes, a run of 127 values for a width of 16000, and the refusal has to come
    // from the table check.
    const struct
    {
        std::string file;
        const char* error;
    } cases[] = {
        {verbatimSGI(2, 16000, 16000, 1, std::vector<int>(1000, 7)), "ERROR: IOsgi: premature eof or failure: "},
        {rleSGI(16000, 16000, 1, std::vector<std::string>(16000, "\x7f\x01")), "ERROR: IOsgi: bad RLE table: "},
    };
    for (const auto& c : cases)
    {
        const std::string path = sgi.file("huge.sgi", c.file);
        ZolTest::expectQuickRefusal(ZolTest::runMeasured(ZolTest::hostConvertCommand(path, sgi.dir.file("o.exr"))),
                                    c.error + path);
    }
}
