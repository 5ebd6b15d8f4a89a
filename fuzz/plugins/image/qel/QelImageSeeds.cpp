// Seeds of fuzz_fmt_qel: the fmt_qel tests' fixtures, images the plug-in
// writes from frame buffers (planar 8-bit, interleaved 16-bit, bit planes)
// and image objects the library writes directly, binary and as text.
#include <ImageFiles.h>
#include <QelFrameBuffers.h>
#include <SeedFolder.h>

#include <QelImage/IOqel.h>

namespace ZolFuzz {

void writeQelImageSeeds(const std::string& root)
{
    using namespace QelImageTest;
    SeedFolder seeds(root, "fuzz_fmt_qel", 1);
    // I/O methods 0 to 3, each with and without the stream read.
    const std::vector<uint64_t> options = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::string path = seeds.scratch() + "/seed.qel";

    ZolFB::IOqel io(ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    std::unique_ptr<ZolFB::FrameBuffer> planar = planarRGB8(4, 3);
    planar->setUncrop(8, 6, 1, 2);
    planar->newAttribute<std::string>("Camera", "left");
    std::unique_ptr<ZolFB::FrameBuffer> rgba = interleavedRGBA16(3, 2);
    rgba->newAttribute<ZolMath::Mat44<float>>("Matrix", ZolMath::Mat44<float>());
    rgba->newAttribute<ZolMath::Vec2<float>>("Point", ZolMath::Vec2<float>(1, 2));
    ZolFB::FrameBuffer bits(9, 2, 1, ZolFB::FrameBuffer::BIT, nullptr, nullptr, ZolFB::FrameBuffer::NATURAL, 1, 3);
    fillPattern(bits, 4);
    io.writeImages({planar.get()}, path, {});
    seeds.addFile("planar", path, options);
    io.writeImages({rgba.get(), &bits}, path, {});
    seeds.addFile("rgba-and-bits", path, options);

    Object image = byteImage("RGB", 3, 2);
    image.components[1].values.push_back(strings("Lens", {"50mm"}));
    image.components[1].values.push_back(Value{"Gain", Qel::Half, 1, 1, std::string("\x00\x3c", 2), ""});
    writeObjects(path, Qel::Writer::BINARYQEL, {image});
    seeds.addFile("objects", path, options);
    image.components[1].values.pop_back();
    writeText(path, {image, byteImage("YA", 2, 1)});
    seeds.addFile("text", path, options);
}

} // namespace ZolFuzz
