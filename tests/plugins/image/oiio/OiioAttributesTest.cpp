// The metadata table of readAttrs, on descriptions built here.
#include <OIIO/OiioAttributes.h>

#include <ZolFB/ColorSpace.h>

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using ZolFB::FrameBuffer;

// Each attribute is entered under one OIIO type and looked up under the C++ type it should have in
// the frame buffer. UINT16 shares short with INT16, HALF stays half, and anything without an entry
// of its own has to be dropped or marked as unknown, not misread.
TEST(OiioAttributes, OneValueNumbersAndTextBecomeAttributes)
{
    OIIO::ImageSpec spec;
    spec.attribute("count", 7);
    spec.attribute("gain", 1.5f);
    spec.attribute("exposure", OIIO::TypeDesc::DOUBLE, std::vector<double>{0.25}.data());
    const int16_t level = -3;
    spec.attribute("level", OIIO::TypeDesc::INT16, &level);
    const uint16_t wide = 40000;
    spec.attribute("wide", OIIO::TypeDesc::UINT16, &wide);
    // OIIO takes a HALF value through a pointer to its 16-bit pattern, hence bits() and not the
    // float.
    const uint16_t halfBits = half(0.5f).bits();
    spec.attribute("ratio", OIIO::TypeDesc::HALF, &halfBits);
    // 4000000000 is above the largest int, 2147483647, so a detour through a signed type would
    // show up.
    const uint32_t frames = 4000000000u;
    spec.attribute("frames", OIIO::TypeDesc::UINT32, &frames);
    spec.attribute("Artist", "someone");
    const float vec[3] = {0.5f, 2.0f, 3.0f};
    spec.attribute("direction", OIIO::TypeVector, vec);
    const float pair[2] = {1.0f, 2.0f};
    // Two separate floats, not one value of two components. spec.attribute() stores a single
    // value, so this entry is built by hand. It must yield no attribute, while "direction", one
    // value of three floats, is kept by its first component.
    spec.extra_attribs.push_back(OIIO::ParamValue("pair", OIIO::TypeFloat, 2, pair));
    const uint64_t big = 12;
    spec.attribute("serial", OIIO::TypeDesc::UINT64, &big);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    spec.attribute("blob", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, 4), bytes);

    FrameBuffer fb;
    ZolFB::readAttrs(fb, spec);
    EXPECT_EQ(fb.attributeValue<int>("count"), 7);
    EXPECT_EQ(fb.attributeValue<float>("gain"), 1.5f);
    EXPECT_EQ(fb.attributeValue<double>("exposure"), 0.25);
    EXPECT_EQ(fb.attributeValue<short>("level"), -3);
    // The 16 bits are kept and reread as signed: 40000 - 65536 = -25536.
    EXPECT_EQ(fb.attributeValue<short>("wide"), short(-25536));
    EXPECT_EQ(float(fb.attributeValue<half>("ratio")), 0.5f);
    EXPECT_EQ(fb.attributeValue<unsigned int>("frames"), 4000000000u);
    EXPECT_EQ(fb.attributeValue<std::string>("Artist"), "someone");
    EXPECT_EQ(fb.attributeValue<float>("direction"), 0.5f);
    EXPECT_FALSE(fb.hasAttribute("pair"));
    // An unsupported 64-bit integer still leaves an attribute, a placeholder string, whereas the
    // byte array below leaves none.
    EXPECT_EQ(fb.attributeValue<std::string>("serial"), "-Unknown-");
    EXPECT_FALSE(fb.hasAttribute("blob"));
    EXPECT_FALSE(fb.hasAttribute(ZolFB::ColorSpace::ICCProfileData()));
    EXPECT_EQ(fb.attributeValue<std::string>("Reader"), "OpenImageIO");
}

TEST(OiioAttributes, IccProfileSetsTheProfileAndColourNames)
{
    std::vector<uint8_t> profile(3144);
    // The product wraps at 256, so element 37 holds 259 - 256 = 3. Neighbouring bytes differ, and
    // a copy that is cut short or shifted by one compares unequal.
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 7);
    OIIO::ImageSpec spec;
    spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(profile.size())), profile.data());

    FrameBuffer fb;
    // The buffer already holds "count" as a string; readAttrs has to replace both its value and
    // its type with the int 2.
    fb.newAttribute("count", std::string("replaced"));
    spec.attribute("count", 2);
    ZolFB::readAttrs(fb, spec);
    EXPECT_EQ(fb.attributeValue<std::vector<unsigned char>>(ZolFB::ColorSpace::ICCProfileData()), profile);
    EXPECT_EQ(fb.primaryColorSpace(), ZolFB::ColorSpace::ICCProfile());
    EXPECT_EQ(fb.transferFunction(), ZolFB::ColorSpace::ICCProfile());
    EXPECT_EQ(fb.attributeValue<int>("count"), 2);
}
