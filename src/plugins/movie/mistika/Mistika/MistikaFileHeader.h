#ifndef MOVIEMISTIKA_MISTIKAFILEHEADER_H
#define MOVIEMISTIKA_MISTIKAFILEHEADER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZolMovie {

// The 304 bytes that open a Mistika movie file, in either byte order. The
// frames follow in blocks of equal size; the header takes the first block.
class MistikaFileHeader
{
  public:
    static constexpr size_t size = 304;
    static constexpr uint32_t magicNumber = 395726;
    // The one packing this reader unpacks: a 32-bit word of three 10-bit samples per pixel.
    static constexpr uint32_t packingRGB10 = 8001;

    // A header of no frames: magic, version 3, alignment 4096.
    MistikaFileHeader();

    // Where the file's first `size` bytes go before decode().
    unsigned char* bytes() { return m_bytes.data(); }

    // Takes the numbers from the bytes, byte-reversed when the magic number
    // reads right only that way; false when it reads right in neither order.
    bool decode();
    // The file's byte order is not this machine's: the pixel words are reversed too.
    bool swapped() const { return m_swapped; }

    uint32_t magic = magicNumber;
    uint32_t version = 3;
    uint32_t frames = 0;
    uint32_t alignment = 4096;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t packing = 0;
    double rate = 0.0;
    uint32_t interlacing = 0;

    // The texts at 44 (start timecode or frame) and 172 (tape name), each up
    // to its first zero byte and never past its field.
    std::string startText() const;
    std::string tapeName() const;

    // The packing's name; "Uknonwn" for a code of no packing.
    static const char* lookupPacking(uint32_t code);
    const char* packingName() const { return lookupPacking(packing); }

    // The bytes of one frame's pixels, and of the block that holds them (the
    // pixels rounded up to the alignment; 0 for an alignment of 0). 64-bit,
    // exact for every width and height within the film-scan size limits.
    uint64_t rawFrameBytes() const;
    uint64_t bytesPerFrame() const;

  private:
    std::array<unsigned char, size> m_bytes{};
    bool m_swapped = false;
};

} // namespace ZolMovie

#endif
