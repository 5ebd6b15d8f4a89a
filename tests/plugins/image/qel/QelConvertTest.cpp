// The host converts an EXR image to a typed-property image and back
// (zolhost convert), and OpenImageIO finds the pixels unchanged.
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

TEST(QelConvert, AnExrImageSurvivesTheRoundTripThroughQel)
{
    ZolTest::TempDir dir;
    const std::string exr = dir.file("a.exr"), qel = dir.file("a.qel"), back = dir.file("b.exr");
    std::string output;
    ASSERT_EQ(ZolTest::run("oiiotool --pattern fill:topleft=0,0,1,1:topright=1,0,0,0.5:bottomleft=0,1,0,1 "
                           "61x37 4 -d half -o " + exr + " 2>&1",
                           &output),
              0)
        << output;
    const std::string zolhost = ZolTest::toolPath("zolhost");
    ASSERT_EQ(ZolTest::run(zolhost + " convert " + exr + " " + qel + " 2>&1", &output), 0) << output;
    ASSERT_EQ(ZolTest::run(zolhost + " convert " + qel + " " + back + " 2>&1", &output), 0) << output;
    EXPECT_EQ(ZolTest::run("oiiotool --diff --fail 0 " + exr + " " + back + " 2>&1", &output), 0) << output;
}
