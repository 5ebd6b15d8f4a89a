#ifndef ZOLFB_EXRPIXELREADER_H
#define ZOLFB_EXRPIXELREADER_H

#include <Exr/IOexr.h>

#include <ZolFB/FBInfo.h>

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZolFB {
namespace Exr {

// The windows of one read: R the box the working buffer covers, K the box
// reported as the uncropped area, C the part of the data window inside the
// display window (DataCroppedToDisplayWindow with a temporary buffer).
struct ExrReadWindows
{
    ExrReadWindows(const Imf::Header& header, IOexr::ReadWindow mode, bool readWindowIsDisplayWindow);

    int width() const { return read.max.x - read.min.x + 1; }
    int height() const { return read.max.y - read.min.y + 1; }

    IOexr::ReadWindow mode;
    Imath::Box2i data;
    Imath::Box2i display;
    Imath::Box2i read;
    Imath::Box2i reference;
    Imath::Box2i crop;
    bool needsTemporary = false;
};

// The steps both EXR readers share once they have chosen their channels: the
// working buffer (the caller's or a temporary cropped afterwards), the
// attributes every read attaches, the slices, the read of every part with
// failures turned into a partial image, and the final crop.
class ExrPixelReader
{
  public:
    // `headerPart` is the part whose windows govern the read.
    ExrPixelReader(const Imf::MultiPartInputFile& file, int headerPart, IOexr::ReadWindow mode,
                   bool readWindowIsDisplayWindow, FrameBuffer& callerBuffer);
    ExrPixelReader(const ExrPixelReader&) = delete;
    ExrPixelReader& operator=(const ExrPixelReader&) = delete;

    const ExrReadWindows& windows() const { return m_windows; }
    // The buffer the reader-specific code restructures to the read window's size.
    FrameBuffer& buffer() { return *m_working; }

    // Rec. 709 primaries, linear transfer and the header attributes of `parts`
    // (all parts when null).
    void setColourAndHeaderAttributes(const std::set<int>* parts);
    // A text attribute, wrapped at 65 columns.
    void setWrappedText(const std::string& name, const std::string& text);
    void setReadWindowAttribute();
    // Refuses (ZolFB::IOException) a working buffer of `bytesPerPixel` bytes
    // per pixel of the read window that the file cannot justify: more than
    // mostBufferPerPixelByte times the bytes of the samples of all its data
    // windows, and more than mostBorderedBytes (black around a data window
    // that the display window or the union reaches past).
    void checkBufferSize(size_t bytesPerPixel, const std::string& fileName) const;
    // Zero fill, uncropped window, orientation and pixel aspect of every plane.
    void prepareBuffer();
    // Reads `channel` of `part` into component `component` of `plane`, with
    // the channel's sampling.
    void addSlice(int part, const std::string& channel, Imf::PixelType type, FrameBuffer& plane, int component,
                  int xSampling, int ySampling);
    // Reads every part that got a slice; a part whose rows could not all be
    // read makes the image partial, with zeros wherever the file gave no
    // pixels. A slice layout the library refuses throws its exception.
    void readParts(const std::string& fileName);
    // Every byte of every plane of the working buffer set to zero.
    void clearBuffer();
    // The warning line and "PartialImage" (float, or double for the RGBA interface).
    void markIncomplete(const std::string& fileName, bool asDouble);
    // With a temporary buffer: crops it into the caller's buffer.
    void finish();

  private:
    struct PlannedSlice
    {
        std::string channel;
        Imf::PixelType type;
        FrameBuffer* plane;
        int component;
        int xSampling;
        int ySampling;
    };

    // False when the part's rows could not all be read.
    bool readPart(const Imf::MultiPartInputFile& file, int part, const std::vector<PlannedSlice>& slices);
    // False when any part failed.
    bool readEachPart(const Imf::MultiPartInputFile& file);

    const Imf::MultiPartInputFile& m_file;
    ExrReadWindows m_windows;
    float m_pixelAspect;
    FrameBuffer& m_caller;
    std::unique_ptr<FrameBuffer> m_temporary;
    FrameBuffer* m_working;
    std::map<int, std::vector<PlannedSlice>> m_slices;
};

// --- helpers shared by the readers and the descriptions ---------------------

// Size, uncropped window, pixel aspect and orientation from the header's
// windows; Rec. 709 primaries, linear transfer and the pixel aspect on the
// description's attribute buffer.
void exrDescribeWindows(const Imf::Header& header, FBInfo& info);

// The error line of a request that matches no channel.
void printInvalidExrRequest(const std::string& view, const std::string& layer, const std::string& channel,
                            const std::string& fileName);

// `p` moved by `rows` x `rowBytes` + `columns` x `columnBytes` bytes. The
// library addresses pixel (x, y) from a base that may lie far outside the
// buffer; the arithmetic wraps instead of overflowing.
char* exrSliceBase(void* p, long long rows, size_t rowBytes, long long columns, size_t columnBytes);

// The header's "multiView" list, empty when it has none.
std::vector<std::string> exrMultiView(const Imf::Header& header);

// Texts of the read attributes.
std::string exrReadWindowName(int readWindow);
std::string exrSamplingText(const std::string& name, const Imf::Channel& channel);
std::string joinNames(const std::vector<std::string>& names, const char* separator);

} // namespace Exr
} // namespace ZolFB

#endif
