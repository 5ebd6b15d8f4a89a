/*
 * Reads a clip file into memory whole and parses it front to back: signature, header fields, clip
 * metadata, then metadata for the leading frames. A Bytes cursor hands out the fields in file
 * order and refuses to pass the end, so a file cut short after its signature ends as
 * LSClipDamaged. On failure the output may be partly filled, so it is meaningful only after
 * LSClipLoaded.
 */
#include "ClipFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace R3DSDK {

namespace {

constexpr char magic[8] = {'Z', 'R', '3', 'D', 'C', 'L', 'I', 'P'};
// Larger clips are refused as damaged: no camera makes them.
constexpr uint32_t maxSide = 65536;

// Little-endian fields read from the front of a byte range; every read checks
// what is left.
class Bytes
{
  public:
    // Keeps a reference, so the string must outlive this object.
    explicit Bytes(const std::string& data) : m_data(data) {}

    bool u16(uint32_t& v) { return number(v, 2); }
    bool u32(uint32_t& v) { return number(v, 4); }
    bool text(std::string& out, uint32_t length)
    {
        // m_at never passes the end, so the subtraction cannot wrap.
        if (m_data.size() - m_at < length) return false;
        out.assign(m_data, m_at, length);
        m_at += length;
        return true;
    }
    bool items(Metadata& metadata, uint32_t count)
    {
        Metadata::Items items;
        // Nothing is reserved from count, which comes from the file. Each item uses at least four
        // bytes for its two lengths, so an inflated count runs out of data and fails.
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t keyLength = 0, valueLength = 0;
            std::string key, value;
            if (!u16(keyLength) || !text(key, keyLength) || !u16(valueLength) || !text(value, valueLength))
                return false;
            items.emplace_back(std::move(key), std::move(value));
        }
        metadata.assign(std::move(items));
        return true;
    }
    size_t left() const { return m_data.size() - m_at; }

  private:
    bool number(uint32_t& v, size_t size)
    {
        if (left() < size) return false;
        v = 0;
        // Shifting gives the same value on any host: bytes 80 07 read as 0x0780 = 1920. The
        // uint8_t cast prevents sign extension of bytes from 0x80 up.
        for (size_t i = 0; i < size; ++i) v |= uint32_t(uint8_t(m_data[m_at + i])) << (8 * i);
        m_at += size;
        return true;
    }

    const std::string& m_data;
    size_t m_at = 0;
};

} // namespace

LoadStatus ClipFile::read(const std::string& path, ClipFile& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return LSFileOpenError;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < sizeof magic || std::memcmp(data.data(), magic, sizeof magic) != 0) return LSNotAnR3DFile;

    Bytes bytes(data);
    std::string skipped;
    // Cannot fail, since the size was checked above.
    bytes.text(skipped, sizeof magic);
    uint32_t rate = 0, hdr = 0, clipItems = 0, framesWithMetadata = 0;
    if (!bytes.u32(out.width) || !bytes.u32(out.height) || !bytes.u32(out.frameCount) || !bytes.u32(rate) ||
        !bytes.u32(hdr) || !bytes.u32(out.firstDamagedFrame) || !bytes.u32(clipItems) ||
        !bytes.items(out.clip, clipItems) || !bytes.u32(framesWithMetadata))
        return LSClipDamaged;
    if (out.width == 0 || out.height == 0 || out.width > maxSide || out.height > maxSide) return LSClipDamaged;
    // Each frame's item count takes 4 bytes: a count beyond what is left is damage, not a reason to allocate.
    if (framesWithMetadata > out.frameCount || framesWithMetadata > bytes.left() / 4) return LSClipDamaged;
    // The field holds the bits of a float, so they are copied, not converted.
    std::memcpy(&out.frameRate, &rate, sizeof rate);
    out.hdrMode = int32_t(hdr);
    out.frames.resize(framesWithMetadata);
    for (Metadata& frame : out.frames)
    {
        uint32_t count = 0;
        if (!bytes.u32(count) || !bytes.items(frame, count)) return LSClipDamaged;
    }
    return LSClipLoaded;
}

} // namespace R3DSDK
