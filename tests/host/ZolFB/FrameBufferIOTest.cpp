// Plug-in base classes and the image-I/O registry.
#include <ZolFB/GenericIO.h>
#include <ZolFB/StreamingFrameBufferIO.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/ScopedEnv.h>
#include <gtest/gtest.h>

using namespace ZolFB;
using FB = FrameBuffer;

namespace {

// Reads a 1 x 1 buffer named after the path; implements only readImage.
class SingleReader : public FrameBufferIO
{
  public:
    SingleReader(const std::string& id, const std::string& sortKey) : FrameBufferIO(id, sortKey) {}
    // Only the shape and the identifier are set. The identifier carries the path back to the test,
    // which shows that the call arrived with its arguments intact.
    void readImage(FB& fb, const std::string& path, const ReadRequest&) const override
    {
        fb.restructure(1, 1, 0, 3, FB::UCHAR);
        fb.setIdentifier(path);
    }
};

// Writes by collecting; implements only writeImages.
class MultiWriter : public FrameBufferIO
{
  public:
    MultiWriter() : FrameBufferIO("IOmulti", "m1") {}
    void writeImages(const ConstFrameBufferVector& fbs, const std::string&, const WriteRequest&) const override
    {
        written += int(fbs.size());
    }
    // Mutable because writeImages is const, yet the test has to see how many buffers arrived.
    mutable int written = 0;
};

} // namespace

TEST(FrameBufferIO, BaseOperationsForwardToTheirPartners)
{
    SingleReader reader("IOsingle", "m1");
    FrameBufferIO::FrameBufferVector fbs;
    // readImages is not overridden here: the base version adds a buffer to the vector and fills it
    // through readImage.
    reader.readImages(fbs, "a.png", FrameBufferIO::ReadRequest());
    const ZolTest::OwnedFrameBuffers read = ZolTest::own(fbs);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->identifier(), "a.png");

    MultiWriter writer;
    FB fb(1, 1, 3, FB::UCHAR);
    // The opposite direction: the base writeImage passes its one buffer on to writeImages as a
    // list, so the count becomes 1.
    writer.writeImage(fb, "out", FrameBufferIO::WriteRequest());
    EXPECT_EQ(writer.written, 1);

    // Neither side implemented: a clear exception, not endless recursion.
    EXPECT_THROW(reader.writeImage(fb, "out", FrameBufferIO::WriteRequest()), UnsupportedException);
    // The base class can be created by itself; with nothing overridden, each of these operations
    // reports that it is unsupported.
    FrameBufferIO plain("IOplain", "z");
    EXPECT_THROW(plain.readImage(fb, "x", FrameBufferIO::ReadRequest()), UnsupportedException);
    FBInfo info;
    EXPECT_THROW(plain.getImageInfo("x", info), UnsupportedException);
}

TEST(FrameBufferIO, RequestAndInfoDefaults)
{
    FrameBufferIO::WriteRequest request;
    EXPECT_FLOAT_EQ(request.quality, 0.9f);
    FBInfo info;
    EXPECT_FLOAT_EQ(info.pixelAspect, 1.0f);
    EXPECT_EQ(info.dataType, FB::UNSET);
    // The number itself is checked, so inserting a data type before UNSET fails here.
    EXPECT_EQ(int(info.dataType), 11);
    EXPECT_EQ(info.orientation, FB::NATURAL);
    info.proxy.newAttribute("a", 1);
    // The proxy is a frame buffer inside the info, and copying the info must bring its attributes
    // along.
    FBInfo copy(info);
    EXPECT_TRUE(copy.proxy.hasAttribute("a"));
}

TEST(FrameBufferIO, AttributesAndStreamingSettings)
{
    // The constructor settings can also be reached by name as integer attributes, with BufferedIO
    // reading back as 1.
    StreamingFrameBufferIO io("IOstream", "m5", StreamingFrameBufferIO::BufferedIO, 61440, 16);
    EXPECT_EQ(io.getIntAttribute("ioMethod"), 1);
    EXPECT_EQ(io.getIntAttribute("ioSize"), 61440);
    EXPECT_EQ(io.getIntAttribute("ioMaxAsync"), 16);
    // Named access and the typed getter share one value, so a change by name shows in
    // ioMaxAsync(). A negative size is refused.
    io.setIntAttribute("ioMaxAsync", 4);
    EXPECT_EQ(io.ioMaxAsync(), 4);
    EXPECT_THROW(io.setIntAttribute("ioSize", -1), ZolFB::Exception);
    EXPECT_EQ(StreamingFrameBufferIO::helpText("ioSize"), "I/O Max async read size");

    // Names the class does not know are simply stored, and a boolean that was never set reads as
    // false.
    io.setIntAttribute("other", 7);
    EXPECT_EQ(io.getIntAttribute("other"), 7);
    EXPECT_FALSE(io.getBoolAttribute("unset"));
    // Setting an attribute is allowed through a const reference, so const does not mean that the
    // settings stay fixed.
    const FrameBufferIO& constant = io;
    constant.setDoubleAttribute("d", 2.5);
    EXPECT_EQ(io.getDoubleAttribute("d"), 2.5);
}

TEST(GenericIO, FindByExtensionWithCapabilityMasks)
{
    // The registry is shared by the whole process, so the test empties it before and after to stay
    // independent of the others.
    GenericIO::unloadAll();
    auto* late = new SingleReader("IOlate", "m9");
    late->addType("tif", "TIFF", FrameBufferIO::ImageRead);
    auto* early = new SingleReader("IOearly", "m1");
    early->addType("TIF", "TIFF", FrameBufferIO::ImageWrite);
    // The mask has bit 0x8 set and bit 0x1 clear, which the two "exr" lookups below probe.
    early->addType("exr", "OpenEXR", 0x1186C, {{"zip", "zlib compression"}});
    // The plug-in with the later sort key is added first, so the results below cannot come from
    // the order of registration.
    GenericIO::addPlugin(late);
    GenericIO::addPlugin(early);

    const struct
    {
        const char* extension;
        unsigned int mask;
        FrameBufferIO* expected;
    } cases[] = {
        {"tif", FrameBufferIO::ImageRead, late},
        {"tif", FrameBufferIO::ImageWrite, early},
        {"Tif", FrameBufferIO::AnyCapability, early}, // sort key m1 first
        {"exr", 0x8, early},
        {"exr", 0x1, nullptr},
        {"jpg", FrameBufferIO::AnyCapability, nullptr},
    };
    // A plug-in is found only if the matching type has the wanted capability: reading "tif" skips
    // early, although it sorts first, because its type can only write. The mixed spellings "tif",
    // "TIF" and "Tif" show that case is ignored.
    for (const auto& c : cases)
        EXPECT_EQ(GenericIO::findByExtension(c.extension, c.mask), c.expected) << c.extension << " " << c.mask;
    EXPECT_EQ(early->fileTypes()[1].codecs[0].first, "zip");
    GenericIO::unloadAll();
    EXPECT_TRUE(GenericIO::plugins().empty());
}

TEST(GenericIO, LoadsPluginLibrariesFromADirectory)
{
    GenericIO::unloadAll();
    // The path is a list separated by colons. A directory that does not exist is skipped without
    // an error, and the return value counts the loaded plug-ins. FAKE_PLUGIN_DIR is a string
    // literal that joins the one before it.
    EXPECT_EQ(GenericIO::loadPlugins("/nonexistent:" FAKE_PLUGIN_DIR), 1);
    FrameBufferIO* fake = GenericIO::findByExtension("fake", FrameBufferIO::ImageRead);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->identifier(), "IOfake");
    EXPECT_EQ(GenericIO::findByExtension("fake", FrameBufferIO::ImageWrite), nullptr);
    GenericIO::unloadAll();

    {
        // Without an argument the search path comes from ZOL_PLUGIN_PATH. The registry was emptied
        // just before, so the plug-in is loaded and counted again.
        const ZolTest::ScopedEnv path("ZOL_PLUGIN_PATH", FAKE_PLUGIN_DIR);
        EXPECT_EQ(GenericIO::loadPlugins(), 1);
    }
    GenericIO::unloadAll();
}
