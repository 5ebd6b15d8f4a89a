// A small image plug-in built against the host stand-ins, the way every real
// plug-in is: it serves "zsi" files, a plain format made for tests:
//   "ZSI <width> <height>\n" followed by width * height * 3 bytes of RGB,
// rows top first.
#include <ZolExc/Throw.h>
#include <ZolFB/FrameBufferIO.h>
#include <ZolPlugin/Export.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Both read paths start with readHeader, so information and pixels are accepted or refused by the
// same rules. The calls keep no state between them; each opens the file anew.
class IOsample : public ZolFB::FrameBufferIO
{
  public:
    IOsample() : FrameBufferIO("IOsample", "z9")
    {
        addType("zsi", "Sample Image", ImageRead | ImageWrite, {{"NONE", "no compression"}});
    }

    void getImageInfo(const std::string& path, ZolFB::FBInfo& info) const override
    {
        // A failed open needs no check here: readHeader cannot extract from the stream and throws.
        std::ifstream in(path, std::ios::binary);
        readHeader(in, path, info.width, info.height);
        info.uncropWidth = info.width;
        info.uncropHeight = info.height;
        // Channels, data type and orientation have to agree with what readImages passes to
        // restructure.
        info.numChannels = 3;
        info.dataType = ZolFB::FrameBuffer::UCHAR;
        info.orientation = ZolFB::FrameBuffer::TOPLEFT;
        info.proxy.newAttribute<std::string>("Sample/Format", "zsi");
    }

    void readImages(FrameBufferVector& fbs, const std::string& path, const ReadRequest&) const override
    {
        std::ifstream in(path, std::ios::binary);
        int width = 0, height = 0;
        readHeader(in, path, width, height);
        // Owns the buffer until the end, so an exception for a truncated file does not leak it.
        std::unique_ptr<ZolFB::FrameBuffer> fb(new ZolFB::FrameBuffer);
        fb->restructure(width, height, 0, 3, ZolFB::FrameBuffer::UCHAR, nullptr, nullptr,
                        ZolFB::FrameBuffer::TOPLEFT, true, 0, 0, nullptr, true);
        for (int y = 0; y < height; ++y)
            if (!in.read(fb->scanline<char>(y), std::streamsize(width) * 3))
            {
                ZolExc::throwWith<ZolFB::IOException>("Sample: file truncated: ", path);
            }
        fb->newAttribute<std::string>("Sample/Format", "zsi");
        // Release hands the raw pointer over to the vector, and the unique_ptr no longer deletes
        // it.
        fbs.push_back(fb.release());
    }

    void writeImage(const ZolFB::FrameBuffer& fb, const std::string& path, const WriteRequest&) const override
    {
        // Checked before the file is opened, since opening would empty an existing file even when
        // the image is then refused.
        if (fb.dataType() != ZolFB::FrameBuffer::UCHAR || fb.numChannels() != 3)
        {
            ZolExc::throwWith<ZolFB::UnsupportedException>("Sample: only 8-bit RGB can be written: ", path);
        }
        std::ofstream out(path, std::ios::binary);
        out << "ZSI " << fb.width() << " " << fb.height() << "\n";
        // NATURAL images keep the bottom row first, so rows are written in reverse: with height 4,
        // y = 0 writes scanline 3.
        const bool bottomFirst = fb.orientation() == ZolFB::FrameBuffer::NATURAL;
        for (int y = 0; y < fb.height(); ++y)
            out.write(fb.scanline<char>(bottomFirst ? fb.height() - 1 - y : y), std::streamsize(fb.width()) * 3);
        // Flushing pushes out buffered bytes so that a full disk shows here; an error from an
        // earlier write also keeps the stream failed.
        if (!out.flush()) ZolExc::throwWith<ZolFB::IOException>("Sample: cannot write ", path);
    }

  private:
    static void readHeader(std::istream& in, const std::string& path, int& width, int& height)
    {
        std::string magic;
        // The dimensions are tested only after all three extractions succeed. get takes exactly
        // one newline and leaves the stream at the first pixel byte; skipping whitespace instead
        // would swallow pixels with values such as 10 or 32.
        if (!(in >> magic >> width >> height) || magic != "ZSI" || width <= 0 || height <= 0 ||
            width > 65536 || height > 65536 || in.get() != '\n')
        {
            ZolExc::throwWith<ZolFB::IOException>("Sample: cannot open ", path);
        }
    }
};

} // namespace

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new IOsample; }

// Deletes in the same module that allocated in create, so both use the same runtime heap.
ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* plugin) { delete plugin; }
