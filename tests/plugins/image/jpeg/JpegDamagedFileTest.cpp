// Damaged and hostile JPEG files: a clear message or the image libjpeg makes
// of what is there, the same through both I/O methods, always at once.
#include "JpegHarness.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/RowsTopFirst.h>

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using ZolFB::FrameBuffer;

namespace {

using Bytes = std::vector<uint8_t>;

// What reading gives: the pixels, or the message.
std::string outcome(const JpegHarness& h, const std::string& path, int method)
{
    // Pixels and message both become one string, so two reads can be compared with a single check.
    // Size and raw samples follow the word "image", so a 48x32 picture starts with "image 48x32 ".
    // Exceptions other than IOException are not caught and fail the test.
    try
    {
        const auto fb = h.read(path, method);
        const Bytes samples = ZolTest::rowsTopFirst(*fb);
        return "image " + std::to_string(fb->width()) + "x" + std::to_string(fb->height()) + " " +
               std::string(samples.begin(), samples.end());
    }
    catch (const ZolFB::IOException& e)
    {
        return e.what();
    }
}

// An APP2 marker holding part `sequence` of `count` of an ICC profile.
Bytes iccMarker(uint8_t sequence, uint8_t count, size_t bytes)
{
    // The identifier with its closing zero takes 12 bytes and the two part numbers 2, so the
    // profile data starts at byte 14 of the payload.
    Bytes payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, sequence, count};
    payload.resize(payload.size() + bytes, 0x42);
    // The length counts its own two bytes but not the marker: 100 profile bytes give 14 + 100 + 2
    // = 116, stored as 00 74.
    Bytes marker = {0xFF, 0xE2, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    marker.insert(marker.end(), payload.begin(), payload.end());
    return marker;
}

// `markers` placed after the file's start-of-image marker.
Bytes withMarkers(Bytes file, const Bytes& markers)
{
    // The start-of-image marker is two bytes long and must stay first. The file is taken by value,
    // so the caller's bytes remain as they were and can serve further cases.
    file.insert(file.begin() + 2, markers.begin(), markers.end());
    return file;
}

} // namespace

// Cuts a subsampled and a progressive file at points from the first byte to just before the end
// marker, and expects both methods to give the same pixels or the same message.
TEST(JpegDamaged, CutFilesReadTheSameThroughBothMethods)
{
    JpegHarness h;
    const Bytes good = ZolTest::readFileBytes(h.convert("good.jpg", std::string(testPicture) + " -sampling-factor 2x2"));
    const Bytes progressive = ZolTest::readFileBytes(h.convert("progressive.jpg", std::string(testPicture) + " -interlace JPEG"));
    // Starts after the conversions, so it collects what the reads print; the text is examined once
    // all cuts are done.
    ZolTest::CapturedOutput warnings(ZolTest::CapturedOutput::StandardError);
    for (const Bytes* file : {&good, &progressive})
        for (size_t cut : {size_t(1), size_t(2), size_t(3), size_t(20), size_t(100), size_t(200), size_t(400),
                           file->size() / 2, file->size() - 2})
        {
            SCOPED_TRACE(cut);
            const std::string path = h.dir.file("cut.jpg");
            // Each cut replaces the previous file under the same path, so the messages of both
            // methods name the same file.
            ZolTest::writeFileBytes(path, Bytes(file->begin(), file->begin() + long(cut)));
            const auto start = std::chrono::steady_clock::now();
            const std::string stdio = outcome(h, path, 0);
            EXPECT_EQ(outcome(h, path, 1), stdio);
            // One limit covers both reads. steady_clock is not moved by changes to the system
            // time.
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
            // Cuts up to 200 bytes must give the message, and those beyond 400 an image of full
            // size. A cut at exactly 400 is held only to agreement between the methods.
            if (cut < 400)
            {
                EXPECT_EQ(stdio, "JPEG: failed to open jpeg file \"" + path + "\"");
            }
            if (cut > 400)
            {
                EXPECT_EQ(stdio.rfind("image 48x32 ", 0), 0u);
            }
        }
    // The warning has to appear at least once over all the cuts; which read printed it is not
    // checked.
    EXPECT_NE(warnings.text().find("WARNING: JPEG: Premature end of JPEG file"), std::string::npos);
}

// Each case builds one damaged file, describes it, then reads it by two methods. Description and
// reading are judged apart, because some files describe well and still cannot be read.
TEST(JpegDamaged, HostileFilesEndInTheReadersMessages)
{
    JpegHarness h;
    const Bytes good = ZolTest::readFileBytes(h.convert("good.jpg", std::string(testPicture) + " -sampling-factor 2x2"));
    const Bytes progressive = ZolTest::readFileBytes(h.convert("progressive.jpg", std::string(testPicture) + " -interlace JPEG"));
    struct Case
    {
        std::string name;
        // Runs only when its case is reached. The lambdas that capture by reference use good and
        // progressive, which outlive the table.
        std::function<Bytes()> make;
        std::string infoMessage; // of getImageInfo; "" for none
        bool readFails;
    };
    const std::string failed = "JPEG: failed to open jpeg file \"";
    const Case cases[] = {
        {"ff-d8-00", [] { return Bytes{0xFF, 0xD8, 0x00, 0x11, 0x22}; }, "JPEG: not a jpeg file: ", true},
        {"empty", [] { return Bytes{}; }, "JPEG: not a jpeg file: ", true},
        {"not-jpeg", [] { return Bytes{'P', '6', '\n', '1', ' ', '1', '\n'}; }, "JPEG: not a jpeg file: ", true},
        {"huge-size", [&] {
             Bytes b = good;
             for (size_t i = 2; i + 8 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) // the frame header: height, then width
                 {
                     // After the marker come two length bytes and one for the precision, so height
                     // is at i + 5 and width at i + 7. All four bytes at 0xFF claim 65535 x 65535
                     // pixels.
                     b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF;
                     break;
                 }
             return b;
         }, failed, true},
        {"many-scans", [&] {
             // The last scan repeated: each pass over the image again.
             size_t lastScan = 0;
             // Runs to the end without stopping, so the last start-of-scan found is the one kept.
             for (size_t i = 2; i + 1 < progressive.size(); ++i)
                 if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) lastScan = i;
             // Leaves out the two-byte end marker so that more scans can follow; it is put back
             // after the 120 copies. The last scan then occurs 121 times.
             Bytes b(progressive.begin(), progressive.end() - 2);
             for (int k = 0; k < 120; ++k) b.insert(b.end(), progressive.begin() + long(lastScan), progressive.end() - 2);
             b.insert(b.end(), {0xFF, 0xD9});
             return b;
         }, "", true},
        {"entropy-garbage", [&] {
             Bytes b = good;
             // Overwrites 100 bytes near the end with a fixed pattern, the same in every run. The
             // headers stay intact, so an image of full size is still expected.
             for (size_t i = b.size() - 300; i < b.size() - 200; ++i) b[i] = uint8_t(i * 77);
             return b;
         }, "", false},
        {"broken-exif", [&] {
             // The segment is well formed: 0x12 = 18 bytes are 2 of length, 6 of identifier, 8 of
             // TIFF header and 2 more. Its directory offset, 0x7FFFFFFF in little-endian order,
             // points far beyond them.
             const Bytes exif = {0xFF, 0xE1, 0x00, 0x12, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
             return withMarkers(good, exif);
         }, "", false},
        {"icc-repeated", [&] {
             // Part 1 of 2 comes twice and part 2 never, so the number of markers matches the
             // count though the profile is incomplete.
             Bytes markers = iccMarker(1, 2, 100);
             const Bytes again = iccMarker(1, 2, 100);
             markers.insert(markers.end(), again.begin(), again.end());
             return withMarkers(good, markers);
         }, "", false},
        {"icc-missing-part", [&] { return withMarkers(good, iccMarker(2, 2, 100)); }, "", false},
        {"icc-past-count", [&] {
             // Part 1 of 1 would be complete by itself; the extra marker numbered 3 exceeds the
             // count.
             Bytes markers = iccMarker(1, 1, 100);
             const Bytes extra = iccMarker(3, 1, 100);
             markers.insert(markers.end(), extra.begin(), extra.end());
             return withMarkers(good, markers);
         }, "", false},
    };
    ZolTest::CapturedOutput warnings(ZolTest::CapturedOutput::StandardError);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = h.dir.file(c.name + ".jpg");
        ZolTest::writeFileBytes(path, c.make());
        const auto start = std::chrono::steady_clock::now();
        ZolFB::FBInfo info;
        const std::string described = ZolTest::messageOf<ZolFB::IOException>([&] { h.io->getImageInfo(path, info); });
        // The text in failed ends with an opening quote, so the closing one is added for that
        // message alone; the other message ends with the bare path.
        EXPECT_EQ(described, c.infoMessage.empty() ? ZolTest::noException : c.infoMessage + path + (c.infoMessage == failed ? "\"" : ""));
        for (int method : {0, 2})
        {
            const std::string read = outcome(h, path, method);
            if (c.readFails)
            {
                // Reading gives this one message for every unreadable case, even where the
                // description says "not a jpeg file" or succeeds.
                EXPECT_EQ(read, failed + path + "\"");
            }
            else
            {
                EXPECT_EQ(read.rfind("image 48x32 ", 0), 0u);
            }
        }
        if (!c.readFails)
        {
            const auto fb = h.read(path);
            // Holds for all readable cases: the damaged profiles must be dropped whole, and the
            // remaining files must not gain one.
            EXPECT_FALSE(fb->hasAttribute(ZolFB::ColorSpace::ICCProfileData()));
        }
        // The limit spans building the description and all reads of the case, so the huge size and
        // the repeated scans have to be given up early.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    }
}

// Both calls name the path but word it differently, so each text is checked in full.
TEST(JpegDamaged, MissingFileIsNamed)
{
    JpegHarness h;
    const std::string missing = h.dir.file("missing.jpg");
    ZolFB::FBInfo info;
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.io->getImageInfo(missing, info); }),
              "JPEG: cannot open " + missing);
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.read(missing); }),
              "Cannot open " + missing + " for reading");
}
