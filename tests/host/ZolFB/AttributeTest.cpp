// Frame-buffer attributes: replacement, find-or-create, prefixed copies, order, text.
#include <ZolFB/ColorSpace.h>
#include <ZolFB/FrameBuffer.h>
#include <gtest/gtest.h>

using namespace ZolFB;

TEST(FBAttribute, NewAttributeReplacesSameNameOfAnyTypeInPlace)
{
    FrameBuffer fb;
    fb.newAttribute("first", 1);
    fb.newAttribute("x", std::string("text"));
    fb.newAttribute("last", 2.5f);
    // The name "x" goes from string to double. The size stays 3 and "x" keeps index 1, so
    // replacement neither appends nor reorders.
    fb.newAttribute("x", 7.0);
    ASSERT_EQ(fb.attributes().size(), 3u);
    EXPECT_EQ(fb.attributes()[1]->name(), "x");
    EXPECT_EQ(fb.attributeValue<double>("x"), 7.0);
    // A read must ask for the stored type. The old type now fails with the same exception as a
    // missing name, with no conversion from double.
    EXPECT_THROW(fb.attributeValue<std::string>("x"), ZolFB::Exception);
    EXPECT_THROW(fb.attributeValue<int>("missing"), ZolFB::Exception);
}

TEST(FBAttribute, AttributeFindsOrCreatesReplacingOtherType)
{
    FrameBuffer fb;
    fb.attribute<int>("count")->setValue(3);
    EXPECT_EQ(fb.attribute<int>("count")->value(), 3);
    fb.newAttribute("other", std::string("s"));
    // "other" holds a string, so asking for a float discards it and creates a float with the
    // default value 0. The count stays 2: "count" and "other".
    EXPECT_EQ(fb.attribute<float>("other")->value(), 0.0f);
    EXPECT_EQ(fb.attributes().size(), 2u);
    EXPECT_TRUE(fb.deleteAttribute("other"));
    EXPECT_FALSE(fb.hasAttribute("other"));
    // Deleting an absent attribute reports false and does not throw.
    EXPECT_FALSE(fb.deleteAttribute("other"));
}

TEST(FBAttribute, VectorAttributesAreFoundAsVectors)
{
    FrameBuffer fb;
    auto* a = fb.newAttribute("views", std::vector<std::string>{"left", "right"});
    EXPECT_NE(dynamic_cast<TypedFBVectorAttribute<std::string>*>(a), nullptr);
    // The size of 2 shows that the existing attribute was found; a freshly created one would hold
    // an empty vector.
    EXPECT_EQ(fb.attribute<std::vector<std::string>>("views")->value().size(), 2u);
    EXPECT_EQ(a->valueAsString(), "left, right");
}

TEST(FBAttribute, ValueAsString)
{
    FrameBuffer fb;
    // Default construction gives the identity matrix, which the last row prints row by row.
    ZolMath::Mat44<float> identity;
    const struct
    {
        // All these attributes live in one buffer, so each name must be unique: a repeat would
        // replace an attribute whose pointer the table still holds.
        FBAttribute* attribute;
        const char* text;
    } cases[] = {
        {fb.newAttribute("s", "abc"), "abc"},
        {fb.newAttribute("i", -4), "-4"},
        {fb.newAttribute("u", 4000000000u), "4000000000"},
        {fb.newAttribute("f", 0.1f), "0.1"},
        {fb.newAttribute("d", 1.0 / 3.0), "0.333333"},
        {fb.newAttribute("b", true), "true"},
        {fb.newAttribute("h", half(1.5f)), "1.5"},
        {fb.newAttribute("sh", short(-2)), "-2"},
        {fb.newAttribute("uc", (unsigned char)200), "200"},
        {fb.newAttribute("u64", uint64_t(1) << 40), "1099511627776"},
        {fb.newAttribute("v2f", ZolMath::Vec2<float>(0.5f, 2.0f)), "(0.5, 2)"},
        {fb.newAttribute("v2i", ZolMath::Vec2<int>(3, -1)), "(3, -1)"},
        {fb.newAttribute("m", identity), "[1 0 0 0] [0 1 0 0] [0 0 1 0] [0 0 0 1]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.attribute->valueAsString(), c.text) << c.attribute->name();
}

TEST(FBAttribute, CopiesKeepOrderAndTakePrefix)
{
    FrameBuffer source, target;
    source.newAttribute("a", 1);
    source.newAttribute("b", std::string("two"));
    target.newAttribute("b", 5.0f);
    target.newAttribute("Track0/a", 9);

    // "b" exists in the target as a float and is overwritten in place at index 0, while "a" is new
    // and goes to the end at index 2. "Track0/a" is a different name and is left alone, which
    // makes three.
    source.copyAttributesTo(&target);
    ASSERT_EQ(target.attributes().size(), 3u);
    EXPECT_EQ(target.attributeValue<std::string>("b"), "two");
    EXPECT_EQ(target.attributes()[2]->name(), "a");

    // With the prefix, "a" now lands on the existing "Track0/a" and changes it from 9 to 1, and
    // "b" becomes a new last entry.
    source.appendAttributesAndPrefixTo(&target, "Track0/");
    EXPECT_EQ(target.attributeValue<int>("Track0/a"), 1);
    EXPECT_EQ(target.attributes().back()->name(), "Track0/b");

    // The caller owns the returned copy, and it belongs to no buffer.
    std::unique_ptr<FBAttribute> copy(source.attributes()[1]->copyWithPrefix("P/"));
    EXPECT_EQ(copy->name(), "P/b");
    EXPECT_EQ(copy->valueAsString(), "two");
}

TEST(FBAttribute, MetadataSettersStoreNamedAttributes)
{
    FrameBuffer fb;
    fb.setPixelAspectRatio(2.0f);
    EXPECT_EQ(fb.attributeValue<float>("PixelAspectRatio"), 2.0f);

    EXPECT_FALSE(fb.hasPrimaries());
    // The pairs are x, y chromaticities in the order white, red, green, blue.
    fb.setPrimaries(0.3127f, 0.329f, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f);
    EXPECT_TRUE(fb.hasPrimaries());
    fb.setTransferFunction(ColorSpace::sRGB());
    EXPECT_EQ(fb.attributeValue<std::string>(ColorSpace::TransferFunction()), ColorSpace::sRGB());
    EXPECT_FALSE(fb.hasPrimaryColorSpace());
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    EXPECT_TRUE(fb.hasPrimaryColorSpace());

    std::vector<unsigned char> profile = {1, 2, 3};
    fb.setICCprofile(profile.data(), profile.size());
    // Changing the caller's array afterwards must not show in the attribute: the profile bytes are
    // copied, so the array need not outlive the call.
    profile[0] = 9;
    EXPECT_EQ(fb.attributeValue<std::vector<unsigned char>>(ColorSpace::ICCProfileData()),
              (std::vector<unsigned char>{1, 2, 3}));
}
