/*
 * Declares how EXR images are read into and written from the host's frame buffers. The overrides
 * start from a path, while the methods under them take an already opened Imf::MultiPartInputFile.
 * From there one route gathers channels of several parts as MultiPartChannel records, and the
 * other works on the Imf::ChannelList of a single part. The options live in the private fields,
 * but the static channel readers cannot see those and get each option as an argument. The read and
 * write methods are const, so options are settled before a call, and a setter must not run while
 * another thread is reading.
 */
#ifndef EXR_IOEXR_H
#define EXR_IOEXR_H

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfChromaticities.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <ZolFB/FBInfo.h>
#include <ZolFB/StreamingFrameBufferIO.h>
#include <set>
#include <string>
#include <vector>

namespace ZolFB {

// The OpenEXR image plug-in: single-part, multi-part and multi-view files,
// read with view, layer and channel selection.
class IOexr : public StreamingFrameBufferIO
{
  public:
    // The underlying type is fixed as int, so a cast from an int outside 0 to 3 is well defined
    // and yields a value with no enumerator. Code that switches over a ReadWindow has to allow for
    // that.
    enum ReadWindow : int
    {
        DataWindow = 0,
        DisplayWindow = 1,
        UnionWindow = 2,
        DataCroppedToDisplayWindow = 3
    };

    // The numbers are written out, so reordering the enumerators leaves their int values
    // unchanged. Callers that hold the choice as a plain int depend on them.
    enum WriteMethod : int
    {
        MultiViewWrite = 0,
        MultiPartWrite = 1
    };

    // One channel of a multi-part file.
    struct MultiPartChannel
    {
        // Counts from 0, like the part indices of Imf::MultiPartInputFile, so it can be handed to
        // file.header().
        int partNumber = 0;
        std::string partName; // empty when the part has no name; used as a layer prefix
        std::string fullName; // partName + "." + name, or name alone
        std::string name;     // the name inside its part
        // Held by value: the pixel type and sampling rates stay usable after the Imf::ChannelList
        // they came from is gone.
        Imf::Channel channel;
    };
    using MultiPartChannels = std::vector<MultiPartChannel>;
    using StringVector = std::vector<std::string>;

    // Seven bools in a row convert silently, so two swapped arguments still compile; check the
    // order at each call. The two enums are distinct types and cannot be mixed up this way. The
    // three trailing I/O arguments have no field in this class.
    IOexr(bool rgbaOnly, bool convertYRYBY, bool planar3channel, bool inheritChannels, bool noOneChannelPlanes,
          bool stripAlpha, bool readWindowIsDisplayWindow, ReadWindow readWindow, WriteMethod writeMethod,
          IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOexr() override;

    std::string about() const override;
    void readImages(FrameBufferVector& frameBuffers, const std::string& path,
                    const ReadRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // Multi-part with the write method MultiPartWrite, multi-view otherwise.
    void writeImages(const ConstFrameBufferVector& frameBuffers, const std::string& path,
                     const WriteRequest& request) const override;

    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    int getIntAttribute(const std::string& name) const override;
    void setIntAttribute(const std::string& name, int value) override;

    // These setters change one field and nothing else. The static readers take options by value,
    // so a change reaches a channel read only if it is made before that read is called.
    void setRGBAOnly(bool value) { m_rgbaOnly = value; }
    void convertYRYBY(bool value) { m_convertYRYBY = value; }
    void planar3Channel(bool value) { m_planar3channel = value; }
    void noOneChannelPlanes(bool value) { m_noOneChannelPlanes = value; }
    void stripAlpha(bool value) { m_stripAlpha = value; }
    void inheritChannels(bool value) { m_inheritChannels = value; }
    void setReadWindow(ReadWindow value) { m_readWindow = value; }
    void setWriteMethod(WriteMethod value) { m_writeMethod = value; }

    // --- reading (file opened) ---------------------------------------------------

    void readImagesFromFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                            const std::string& path, const ReadRequest& request) const;
    // Fills `info` from headers alone as far as its arguments go: no frame buffer is passed, so
    // nothing can be decoded into one here.
    void getMultiPartImageInfo(const Imf::MultiPartInputFile& file, FBInfo& info) const;
    void getMultiViewImageInfo(const Imf::MultiPartInputFile& file, const StringVector& views,
                               FBInfo& info) const;
    // The view, layer and channel names are passed separately, next to `allChannels`; no part
    // number is among the arguments, since this route may look across the parts.
    void readImagesFromMultiPartFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                                     const std::string& fileName, const std::string& view,
                                     const std::string& layer, const std::string& channel,
                                     bool allChannels) const;
    // Unlike the multi-part route this one is told which part to read, along with the file's list
    // of views and whether the requested view is the default one.
    void readImagesFromMultiViewFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                                     const std::string& fileName, const std::string& view,
                                     const std::string& layer, const std::string& channel, bool allChannels,
                                     int partNumber, const StringVector& views, bool isDefaultView) const;

    // `channels` is a non-const reference, so the caller's list may come back changed. Don't rely
    // on its order or on indices into it after the call. There is no `rgbaOnly` argument here,
    // unlike in the multi-view reader.
    static void readMultiPartChannelList(const std::string& fileName, const std::string& view,
                                         FrameBuffer& frameBuffer, const Imf::MultiPartInputFile& file,
                                         MultiPartChannels& channels, bool convertYRYBY, bool planar3channel,
                                         bool allChannels, bool inheritChannels, bool noOneChannelPlanes,
                                         bool stripAlpha, bool readWindowIsDisplayWindow, ReadWindow readWindow);
    // `channels` is const here, so any selection or ordering has to happen on a copy. The layer is
    // passed too, because names in an Imf::ChannelList carry their layer as a dotted prefix, as in
    // "diffuse.R".
    static void readMultiViewChannelList(const std::string& fileName, const std::string& layer,
                                         const std::string& view, FrameBuffer& frameBuffer,
                                         const Imf::MultiPartInputFile& file, int partNumber,
                                         const Imf::ChannelList& channels, bool rgbaOnly, bool convertYRYBY,
                                         bool planar3channel, bool allChannels, bool inheritChannels,
                                         bool noOneChannelPlanes, bool stripAlpha,
                                         bool readWindowIsDisplayWindow, ReadWindow readWindow);
    // Hands back two types by reference, one for the host's buffer and one for the library. They
    // must describe the same sample size, or the library would write samples of a different width
    // than the buffer was laid out for.
    static void getBiggerFrameBufferAndEXRPixelType(const Imf::Channel& channel, FrameBuffer::DataType& dataType,
                                                    Imf::PixelType& pixelType);

    // --- writing ------------------------------------------------------------------

    void writeImagesToMultiPartFile(const ConstFrameBufferVector& buffers, const std::string& path,
                                    const WriteRequest& request) const;
    void writeImagesToMultiViewFile(const ConstFrameBufferVector& buffers, const std::string& path,
                                    const WriteRequest& request) const;

    // --- multi-part request matching ----------------------------------------------

    static void addToMultiPartChannelList(MultiPartChannels& list, int partNumber, const std::string& partName,
                                          const std::string& name, const Imf::Channel& channel);
    // Judges one channel at a time from its part name and name. No file or list is passed, so the
    // caller has to go through the channels itself.
    static bool doesRequestedLayerExists(bool qualified, const std::string& view, const std::string& layer,
                                         const std::string& partName, const std::string& name);
    static bool doesRequestedChannelExists(bool qualified, const std::string& view, const std::string& layer,
                                           const std::string& channel, const std::string& partName,
                                           const std::string& name);
    // Edits `name` in place; pass a copy when the original name is still needed to look the
    // channel up in the file.
    static bool stripViewFromName(std::string& name, const std::string& view);
    static std::string viewStrippedPartQualifiedName(bool strip, const Imf::MultiPartInputFile& file,
                                                     int partNumber, const std::string& view,
                                                     const std::string& name);

    // --- header attributes ----------------------------------------------------------

    static void readAllAttributes(const Imf::MultiPartInputFile& file, FrameBuffer& frameBuffer,
                                  const std::set<int>& parts);
    // Shorthand for an empty set of parts, which stands for part 0 alone.
    static void readAllAttributes(const Imf::MultiPartInputFile& file, FrameBuffer& frameBuffer);

    // --- channel naming and ordering ---------------------------------------------------

    static int channelListSize(const Imf::ChannelList& list);
    // Imf::ChannelList iterators only step forward one at a time and cannot be subtracted. Both
    // must come from the same list, with `last` reachable from `first`.
    static int channelListIteratorDifference(Imf::ChannelList::ConstIterator first,
                                             Imf::ChannelList::ConstIterator last);
    static void setChannelInfo(Imf::ChannelList::ConstIterator iterator, FBInfo::ChannelInfo& channelInfo);
    static void setChannelInfo(const std::string& name, Imf::PixelType pixelType, FBInfo::ChannelInfo& channelInfo);

    static std::string baseChannelName(const std::string& name);
    // Returns its two halves through the references, the base first and the prefix second; both
    // are strings, so swapping them compiles.
    static void channelSplit(const std::string& name, std::string& base, std::string& prefix);
    // Rewrites the string it is given, whereas baseChannelName returns a new one.
    static void canonicalName(std::string& name);
    static int channelOrder(const std::string& name);
    static std::string fullChannelName(const MultiPartChannel& record);
    static bool LayerOrNamedViewChannel(const std::string& name);
    static bool LayerOrNamedViewChannelMP(const MultiPartChannel& record);
    static bool channelIsRGB(const std::string& name);

    // `list` comes without a length. The returned index refers to `channels` as it is ordered now,
    // so sorting or erasing afterwards makes it stale.
    static int indexOfChannelName(const StringVector& channels, const char* const* list, bool wholeName);
    static int indexOfChannelName(const MultiPartChannels& channels, const char* const* list, bool wholeName);
    static int alphaIndex(const StringVector& channels);
    static int redIndex(const StringVector& channels);
    static int greenIndex(const StringVector& channels);
    static int blueIndex(const StringVector& channels);
    static int alphaIndex(const MultiPartChannels& channels);
    static int redIndex(const MultiPartChannels& channels);
    static int greenIndex(const MultiPartChannels& channels);
    static int blueIndex(const MultiPartChannels& channels);

    // The iterator points into `channelList`, so that list must outlive it; passing a temporary
    // would leave it dangling.
    static Imf::ChannelList::ConstIterator findChannelWithBasename(const std::string& name,
                                                                   const Imf::ChannelList& channelList);
    // Points into `records`; adding or erasing a record can invalidate it.
    static MultiPartChannels::const_iterator findChannelWithBasenameMP(const std::string& name,
                                                                       const MultiPartChannels& records);
    static std::string findAnAlpha(const Imf::MultiPartInputFile& file, int part, const std::string& layer,
                                   const std::string& view);
    static void findAnAlphaInView(const Imf::MultiPartInputFile& file, const std::string& view,
                                  const std::string& partName, MultiPartChannel& record);

    // Both have the form of a sorting predicate. std::sort needs a strict weak ordering, so an
    // element compared with itself must give false.
    static bool ChannelComp(const std::string& a, const std::string& b);
    static bool ChannelCompMP(const MultiPartChannel& a, const MultiPartChannel& b);

    static const Imf::Chromaticities& acesChromaticities();
    // Decides in the attribute reader whether a file gets the ACES colour space, ahead of the test
    // for CIE XYZ.
    static bool isAces(const Imf::Chromaticities& chromaticities);
    // A name for which this holds is never numbered by part when attributes of several parts are
    // read together.
    static bool isAMultiPartSharedAttribute(const std::string& name);

  private:
    // Fields are initialised in this order, which differs from the order of the constructor's
    // parameters; an initialiser must not use a field declared after its own.
    bool m_convertYRYBY;
    bool m_planar3channel;
    bool m_rgbaOnly;
    bool m_inheritChannels;
    bool m_noOneChannelPlanes;
    bool m_stripAlpha;
    // Separate from m_readWindow, and both are handed to the static readers as their last two
    // arguments.
    bool m_readWindowIsDisplayWindow;
    ReadWindow m_readWindow;
    WriteMethod m_writeMethod;
};

} // namespace ZolFB

#endif
