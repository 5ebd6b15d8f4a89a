// The ARRIRAW header's fields as attributes, on frames made byte by byte by ari_frame.py.
#include "AriFixture.h"

#include <ZolMath/Mat44.h>

namespace {

TEST_F(AriFixture, HeaderFieldsBecomeAttributes)
{
    // Fast mode skips decoding, which is enough here because the cases look at attributes alone.
    load("--debayer fast");
    struct Case
    {
        // Each --set item is offset:type:value, and --bytes is an offset with hexadecimal bytes.
        // Both change the finished frame's header at that offset, so a case names just the fields
        // it depends on.
        const char* options;
        const char* attribute;
        // An empty text is not the same as noAttribute: the unknown data type 3 still makes an
        // attribute, with nothing in it, while a flip of 0 makes none. Numbers are scaled before
        // printing: 1234567890 / 10^7 gives 123.457 degrees, 1500 / 1000 gives 1.5 meters, 905 /
        // 10 gives 90.5, and an exposure time of 20833 / 10^6 gives 0.020833. Time codes and dates
        // print their hexadecimal digits as they stand.
        std::string text; // noAttribute: none made
    };
    // The byte 7f comes back as '?', and the zeros up to the 24-character width of the field stay
    // in the attribute.
    const std::string clipName = std::string("ABCD?") + std::string(19, '\0');
    // The VFX block starts at 1080 with its own size, and a field counts only if it lies wholly
    // inside. Size 20 ends at 1100, just after the longitude at 1096; size 11 ends before it. Size
    // 56 ends at 1136 and takes in the partner id at 1132, while 55 cuts off its last byte. In
    // several other fields, such as the shutter angle, 0xFFFFFFFF means that no value was set.
    const Case cases[] = {
        // VFX block of 20 bytes: longitude and latitude only.
        {"--set 1080:I:20 1096:I:1234567890 1092:I:1 1088:I:515000000 1084:I:0", "ARRI-VFX/Longitude", "123.457 deg E"},
        {"--set 1080:I:20 1096:I:1234567890 1092:I:1 1088:I:515000000 1084:I:0", "ARRI-VFX/Latitude", "51.5 deg S"},
        {"--set 1080:I:20", "ARRI-VFX/Position", noAttribute},
        {"--set 1080:I:11 1096:I:1", "ARRI-VFX/Longitude", noAttribute},
        {"--set 1080:I:56 1100:I:1500 1104:I:2000 1108:I:250", "ARRI-VFX/Position", "1.5 2 0.25 (meters)"},
        {"--set 1080:I:56 1112:I:905 1116:I:0 1120:I:1", "ARRI-VFX/Orientation", "90.5 0 0.1"},
        {"--set 1080:I:56 1124:I:2", "ARRI-VFX/MasterFlag", "Slave"},
        {"--set 1080:I:56 1128:I:7", "ARRI-VFX/ChannelInfo", "Single"},
        {"--set 1080:I:56 1132:I:42", "ARRI-VFX/PartnerID", "42"},
        {"--set 1080:I:55 1132:I:42", "ARRI-VFX/PartnerID", noAttribute},
        {"--bytes 1688:414243447f", "ARRI-Clip/CameraClipName", clipName},
        {"--set 1268:I:1", "ARRI-Clip/CircleTake", "1"},
        {"", "ARRI-Image/ActiveImage", "0 0 64 16"},
        {"", "ARRI-Image/DataSpace", "LogC"},
        {"", "ARRI-Image/DataType", "16 Bit RAW"},
        {"--set 28:I:3", "ARRI-Image/DataType", ""},
        {"--set 424:I:0x10203040", "ARRI-Camera/Master", "10:20:30:40"},
        {"--set 424:I:0xFFFFFFFF", "ARRI-Camera/Master", noAttribute},
        {"--set 1820:I:0x01020304", "ARRI-Sound/TimeCode", "01:02:03:04"},
        {"--set 708:I:3", "ARRI-Camera/Flags", "MirrorShutterRunning VariFrame "},
        {"--set 708:I:0", "ARRI-Camera/Flags", ""},
        {"--set 708:I:2", "ARRI-Camera/Flags", "VariFrame "},
        {"--set 200:I:0", "ARRI-Content/Flip", noAttribute},
        {"--set 200:I:3", "ARRI-Content/Flip", "Both"},
        {"--set 616:Q:0x123456789A", "ARRI-Camera/MagazineSerialNumber", "78187493530"},
        {"--set 616:I:0xFFFFFFFF", "ARRI-Camera/MagazineSerialNumber", noAttribute},
        {"--bytes 720:00112233445566778899aabbccddeeff", "ARRI-Camera/ARRI_UUID", "00112233-4455-6677-8899-aabbccddeeff"},
        {"--bytes 388:0300010002000100", "ARRI-Camera/SysImageTimeZone", "01:03 UTC 01:02 DST"},
        {"--set 380:I:0x20241217 384:I:0x13450799", "ARRI-Camera/SysImageCreationTime", "2024-12-17 13:45:07.99"},
        {"--set 384:I:0xFFFFFFFF", "ARRI-Camera/SysImageCreationTime", noAttribute},
        {"--set 396:I:20833", "ARRI-Camera/ExposureTime", "0.020833"},
        {"--set 400:I:172800", "ARRI-Camera/ShutterAngle", "172.8"},
        {"--set 400:I:0xFFFFFFFF", "ARRI-Camera/ShutterAngle", noAttribute},
        {"--set 256:f:1.5 260:f:1 264:f:0.25", "ARRI-Content/CDL/Slope", "1.5 1 0.25"},
        {"--set 256:I:0xFFFFFFFF", "ARRI-Content/CDL/Slope", noAttribute},
        {"--set 304:I:3", "ARRI-Content/CdlApplicationMode", "ARRI_LOOK_CDL_LOGC"},
        {"--set 188:I:3", "ARRI-Content/TargetColorSpace", "LogC Film"},
        {"--set 188:I:9", "ARRI-Content/TargetColorSpace", ""},
        {"--set 184:I:1", "ARRI-Content/HighlightDesaturationFlag", "YES"},
        {"--set 92:I:5600", "ARRI-Content/WhiteBalance", "5600"},
        {"--set 900:i:-1", "ARRI-Lens/Aperture", noAttribute},
        {"--set 900:i:-280", "ARRI-Lens/Aperture", "-280"},
        {"--set 904:H:0xFFFF 906:H:3", "ARRI-Lens/ND_FilterType", noAttribute},
        {"--set 904:H:0xFFFF 906:H:3", "ARRI-Lens/ND_FilterDensity", "3"},
        {"--set 884:I:1", "ARRI-Lens/FocusUnit", "Meter"},
        {"--set 780:H:7", "ARRI-Camera/Product", "7"},
        {"", "ARRI/Version", "3"},
        {"", "ARRI-Content/Version", "3"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // The counter gives each case a file of its own in the scratch folder.
        const auto fb = read(frame("f" + std::to_string(n++) + ".ari", c.options));
        EXPECT_EQ(attributeText(*fb, c.attribute), c.text) << c.options;
    }
}

TEST_F(AriFixture, TypedHeaderAttributes)
{
    load();
    std::string matrix;
    // Twelve floats from offset 128 to 172, row by row, holding 1 to 12. Row 1, column 2 is the
    // value 7 at offset 152.
    for (int i = 0; i < 12; ++i) matrix += " " + std::to_string(128 + 4 * i) + ":f:" + std::to_string(i + 1);
    const auto fb = read(frame("a.ari", "--set 616:Q:0x100000002 196:f:1.25" + matrix));
    const auto& m = fb->attributeValue<ZolMath::Mat44<float>>("ARRI-Content/ColorMatrix");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], float(4 * r + c + 1));
    // The header stores three rows; the fourth is filled in as 0 0 0 1 to make a 4 x 4 matrix.
    EXPECT_EQ(m[3][0], 0.0f);
    EXPECT_EQ(m[3][3], 1.0f);
    // Needs more than 32 bits: reading just the low half would give 2.
    EXPECT_EQ(fb->attributeValue<uint64_t>("ARRI-Camera/MagazineSerialNumber"), 0x100000002ull);
    EXPECT_EQ(fb->attributeValue<float>("ARRI-Content/LensSqueeze"), 1.25f);
    EXPECT_EQ(fb->attributeValue<int>("ARRI-Content/Sharpness"), 100);
    const std::string sdk = fb->attributeValue<std::string>("ARRI/RAWSDKVersion");
    // The attribute keeps the whole 256-character field, so the next check compares its beginning
    // and not the full text.
    EXPECT_EQ(sdk.size(), 256u);
    EXPECT_EQ(sdk.rfind("stand-in SDK 1.0", 0), 0u);
    EXPECT_EQ(attributeText(*fb, "ARRI-Content/ColorMatrixDesatGain"), "0");
}

} // namespace
