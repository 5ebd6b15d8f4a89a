/*
 * Turns an RLA or RPF file into a frame buffer, or just into its size, type and channel count. A
 * full read takes the front of the file in order: header, offset table, then render information
 * where the extras word flags it. Only after that is the buffer shaped and readScanlines sent to
 * seek out each row. The checks made here throw IOException, whereas a broken row met later leaves
 * a partial image.
 */
#include "IOrla.h"

#include "RLAHeader.h"
#include "RLAScanlines.h"
#include "RenderInfo.h"

#include <FilmScan/FileBytes.h>
#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolMath/Vec2.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace ZolFB {

using namespace RLA;

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File openFile(const std::string& path)
{
    File file(ZolUtil::fopen(path, "rb"), std::fclose);
    if (!file) ZolExc::throwWith<IOException>("RLA: cannot open ", path);
    return file;
}

// The channels read by default: R, G, B and A where the file has them.
constexpr size_t defaultChannels = 4;

// A buffer larger than this must be justified by the file: a window may put
// black around a small active window, but not gigabytes of it around a few
// bytes of data.
constexpr uint64_t mostUnbackedBytes = uint64_t(1) << 30;
// A buffer of 2 GiB, for example, needs a file of at least 256 MiB; up to 1 GiB this ratio is not
// applied.
constexpr uint64_t mostBufferPerFileByte = 8;

// Refuses a header that asks for a buffer, or claims scan lines, that the
// file's size cannot justify; before anything is allocated.
void checkDataSize(std::FILE* file, const RLAHeader& h, size_t channelsRead, size_t sampleBytes,
                   const std::string& path)
{
    const int64_t left = FilmScan::bytesLeftIn(file);
    if (left < 0) return;
    const uint64_t held = uint64_t(std::ftell(file)) + uint64_t(left);
    const uint64_t bufferBytes = uint64_t(h.width()) * uint64_t(h.height()) * channelsRead * sampleBytes;
    // Each active row costs a 4-byte offset entry and one record per header channel; channels from
    // the extras word are not counted, which keeps this a lower bound. With 3 channels of 8 bits
    // and 100 pixels a record takes at least 4 bytes, so a row takes 4 + 3 x 4 = 16.
    const uint64_t leastData = uint64_t(h.activeHeight()) * (4 + uint64_t(h.channelsInHeader()) *
                                                                     shortestRecord(h.channelBits, h.activeWidth()));
    // A file no longer than the header gives 0 here, where plain unsigned subtraction could wrap
    // round to a huge tail.
    const uint64_t tail = held > RLAHeader::bytes ? held - RLAHeader::bytes : 0;
    if ((bufferBytes > mostUnbackedBytes && bufferBytes / mostBufferPerFileByte > held) ||
        !FilmScan::plausibleDataSize(leastData, tail))
        ZolExc::throwWith<IOException>("RLA: invalid header: ", path);
}

// Reads from the current file position, so it must directly follow readHeader. Entry i is the file
// position of active row i, counted from the bottom of the active window, and is big-endian like
// the header.
std::vector<int32_t> readOffsets(std::FILE* file, const RLAHeader& h, const std::string& path)
{
    std::vector<int32_t> offsets(size_t(h.activeHeight()));
    if (std::fread(offsets.data(), 4, offsets.size(), file) != offsets.size())
        ZolExc::throwWith<IOException>("RLA: failed to read offset table of ", path);
    for (int32_t& offset : offsets) offset = int32_t(__builtin_bswap32(uint32_t(offset)));
    return offsets;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

void setHeaderAttributes(FrameBuffer& fb, const RLAHeader& h, uint32_t extras)
{
    if (extras & NodeNameTable) fb.newAttribute("RLA/Brisquen HQ Node name table", "Yes");
    if (extras & LayerData) fb.newAttribute("RLA/Brisquen HQ Layer Data", "Yes");
    if (extras & NonPremultipliedAlpha) fb.newAttribute("RLA/Non-premultiplied alpha", "Yes");
    fb.newAttribute<int>("RLA/frame", h.frame);
    fb.newAttribute("RLA/aspect", RLAHeader::text(h.aspect));
    fb.newAttribute("RLA/aspect ratio", RLAHeader::text(h.aspectRatio));
    fb.newAttribute<int>("RLA/field", h.field);
    fb.newAttribute<int>("RLA/job num", h.jobNumber);
    fb.newAttribute("RLA/filter", RLAHeader::text(h.filter));
    fb.newAttribute("RLA/name", RLAHeader::text(h.name));
    fb.newAttribute("RLA/desc", RLAHeader::text(h.description));
    fb.newAttribute("RLA/program", RLAHeader::text(h.program));
    fb.newAttribute("RLA/machine", RLAHeader::text(h.machine));
    fb.newAttribute("RLA/user", RLAHeader::text(h.user));
    fb.newAttribute("RLA/date", RLAHeader::text(h.date));
    fb.newAttribute("RLA/time", RLAHeader::text(h.time));
    fb.newAttribute("RLA/Chromaticities/white", RLAHeader::text(h.whitePoint));
    fb.newAttribute("RLA/Chromaticities/blue", RLAHeader::text(h.blueChroma));
    fb.newAttribute("RLA/Chromaticities/green", RLAHeader::text(h.greenChroma));
    fb.newAttribute("RLA/Chromaticities/red", RLAHeader::text(h.redChroma));
    fb.newAttribute("RLA/chan", RLAHeader::text(h.channelDescription));
    fb.newAttribute("RLA/gamma", RLAHeader::text(h.gamma));
    fb.newAttribute<int>("RLA/num_aux", h.numAux);
    fb.newAttribute<int>("RLA/num_matte", h.numMatte);
    fb.newAttribute<int>("RLA/num_chan", h.numChannels);
    char revision[40];
    // Revision -2 gives "Orvello (0xFFFE)" and -3 gives "Brisquen HQ (0xFFFD)".
    std::snprintf(revision, sizeof revision, "%s (0x%hX)", h.revision == -2 ? "Orvello" : "Brisquen HQ",
                  static_cast<unsigned short>(h.revision));
    fb.newAttribute("RLA/revision", std::string(revision));
}

void setWindows(FrameBuffer& fb, const RLAHeader& h)
{
    // Equal windows add no attributes, so a buffer without them is filled by the image from edge
    // to edge. The origins below stay in the header's coordinates and are not relative to the
    // buffer.
    if (h.activeLeft == h.windowLeft && h.activeRight == h.windowRight && h.activeBottom == h.windowBottom &&
        h.activeTop == h.windowTop)
        return;
    fb.newAttribute("DataWindowSize", ZolMath::Vec2<int>(h.activeWidth(), h.activeHeight()));
    fb.newAttribute("DataWindowOrigin", ZolMath::Vec2<int>(h.activeLeft, h.activeBottom));
    fb.newAttribute("DisplayWindowSize", ZolMath::Vec2<int>(h.width(), h.height()));
    fb.newAttribute("DisplayWindowOrigin", ZolMath::Vec2<int>(h.windowLeft, h.windowBottom));
}

} // namespace

IOrla::IOrla() : FrameBufferIO("IOrla", "m99")
{
    addType("rla", "Orvello/Brisquen Image", 0x10004);
    addType("rpf", "Brisquen Image", 0x10004);
}

std::string IOrla::about() const { return "RLA (Plimb)"; }

void IOrla::getImageInfo(const std::string& path, FBInfo& info) const
{
    const File file = openFile(path);
    const RLAHeader header = readHeader(file.get(), path, "\"");
    if (header.revision != -2 && header.revision != -3)
        ZolExc::throwWith<IOException>("RLA: not a supported format revision: ", path);
    info.dataType = dataType(header, path);
    info.width = header.width();
    info.height = header.height();
    // Counts only the channels the header declares; those the extras word adds, which readImage
    // can also deliver, are not included.
    info.numChannels = header.channelsInHeader();
    info.orientation = FrameBuffer::NATURAL;
}

void IOrla::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const
{
    const File file = openFile(path);
    const RLAHeader header = readHeader(file.get(), path, "");
    const FrameBuffer::DataType type = dataType(header, path);
    const std::vector<int32_t> offsets = readOffsets(file.get(), header, path);
    const uint32_t extras = maxExtras(header);
    // The render information comes before the pixels are shaped; its
    // attributes are moved onto the buffer in their place.
    FrameBuffer renderInfo;
    if (extras & RenderInfo) readRenderInfo(file.get(), renderInfo, path);
    const std::vector<std::string> names = channelNames(header, extras);
    // The names are cut from the front because readScanlines decodes each row's records in this
    // same order and stops after `read.size()` of them.
    const std::vector<std::string> read(names.begin(),
                                        names.begin() + long(request.allChannels ? names.size()
                                                                                 : std::min(names.size(), defaultChannels)));
    if (read.empty()) ZolExc::throwWith<IOException>("RLA: invalid header: ", path);
    // This has to come before restructure, which is given the sizes the header claims.
    checkDataSize(file.get(), header, read.size(), FrameBuffer::bytesPerChannel(type), path);

    fb.restructure(header.width(), header.height(), 0, int(read.size()), type, nullptr, &read);
    // readScanlines writes only inside the active window and gives up at a bad offset, so this
    // fill is what makes the border and the rows it never reaches black.
    std::memset(fb.pixels(), 0, fb.planeSize());
    renderInfo.copyAttributesTo(&fb);
    setHeaderAttributes(fb, header, extras);
    setWindows(fb, header);
    // Lists the names of the channels that were left unread too, so a caller can tell what a
    // default read skipped.
    fb.newAttribute("ChannelNamesInFile", joined(names));
    fb.newAttribute<uint64_t>("ChannelsInFile", names.size());
    // The header's gamma and chromaticities are kept as text attributes and have no influence on
    // the colour space set here.
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    fb.setTransferFunction(ColorSpace::Linear());
    readScanlines(file.get(), header, offsets, int(read.size()), fb, path);
}

} // namespace ZolFB
