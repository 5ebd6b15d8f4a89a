// Damaged and hostile PNG files: each ends in the reader's message, at once,
// for the description and for reading alike.
#include "PngBytes.h"
#include "PngHarness.h"

#include <ZolTest/FileBytes.h>

#include <ZolTest/MessageOf.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace PngTest;

namespace {

// The cases below depend on this layout: signature in bytes 0 to 7, IHDR in 8 to 32, tEXt in 33 to
// 47, and IDAT from 48 with its data starting at 56. Changing the text chunk moves everything
// behind it.
Bytes goodFile()
{
    PngBytes png(40, 30, 8, 6);
    png.rows = rampRows(40, 30, 4, 8);
    png.add("tEXt", Bytes{'k', 0, 'v'});
    return png.file();
}

} // namespace

TEST(PngDamaged, EveryDamageEndsInTheReadersMessage)
{
    struct Case
    {
        std::string name;
        std::function<Bytes()> make;
        bool headerWhole = false; // the chunks are whole: the description succeeds
    };
    // Byte 29 begins the header's checksum and byte 33 the length of the text chunk, which becomes
    // 0x7f000003. The last 12 bytes are IEND, so size - 13 is the final byte of the IDAT checksum.
    // Bytes 60 to 89 lie in the compressed data. The huge image would need 8 * 10^12 bytes, so it
    // has to be refused before memory is requested.
    std::vector<Case> cases = {
        {"not-png", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; }},
        {"empty", [] { return Bytes{}; }},
        {"header-crc", [] { Bytes b = goodFile(); b[29] ^= 0xff; return b; }},
        {"data-crc", [] { Bytes b = goodFile(); b[b.size() - 13] ^= 0x55; return b; }, true},
        {"chunk-length", [] { Bytes b = goodFile(); b[33] = 0x7f; return b; }},
        {"huge-size", [] {
             PngBytes png(1000000, 1000000, 16, 6);
             return png.file();
         }},
        {"zero-width", [] {
             PngBytes png(0, 3, 8, 2);
             return png.file();
         }},
        {"bad-depth", [] {
             PngBytes png(3, 3, 5, 2);
             png.rows = rampRows(3, 3, 3, 8);
             return png.file();
         }},
        {"palette-missing", [] {
             PngBytes png(3, 3, 8, 3);
             png.rows = rampRows(3, 3, 1, 8);
             return png.file();
         }},
        {"deflate-garbage", [] {
             Bytes b = goodFile();
             for (size_t i = 60; i < 90; ++i) b[i] = uint8_t(i * 31);
             return b;
         }, true},
    };
    const Bytes good = goodFile();
    // The cuts fall after the signature, inside the header, right after it, inside the text
    // chunk's checksum, and then past the start of IDAT. headerWhole stays false for all of them,
    // so the description has to fail on incomplete image data too.
    for (size_t cut : {8u, 20u, 33u, 45u, 60u, 100u, 200u})
        cases.push_back({"cut-" + std::to_string(cut), [good, cut] { return Bytes(good.begin(), good.begin() + long(cut)); }});

    PngHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = h.dir.file(c.name + ".png");
        ZolTest::writeFileBytes(path, c.make());
        // The limit of two seconds covers reading and description together.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.read(path); }), "PNG: error reading " + path);
        ZolFB::FBInfo info;
        const std::string described = ZolTest::messageOf<ZolFB::IOException>([&] { h.io->getImageInfo(path, info); });
        EXPECT_EQ(described, c.headerWhole ? ZolTest::noException : "PNG: error reading " + path);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    }
    // A file that cannot be opened has its own message, distinct from damaged content.
    const std::string missing = h.dir.file("missing.png");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.read(missing); }), "PNG: cannot open " + missing);
}
