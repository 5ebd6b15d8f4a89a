/*
 * Describes the Cineon header as plain structs that readers and writers copy to and from file
 * bytes in one block. After loading, swap() must run before a number is used; before saving, it
 * must run last. Compile-time checks hold every section at its file offset.
 */
#ifndef CINEON_CINEONHEADER_H
#define CINEON_CINEONHEADER_H

#include <cstddef>
#include <cstdint>

// The 2048-byte Cineon file header in its five sections, laid out as the file
// stores them. Cineon files are big-endian; swap() reverses every 32-bit field.
namespace ZolFB {
namespace Cineon {

constexpr uint32_t magicNumber = 0x802A5FD7;

struct FileInformation
{
    uint32_t magic;
    // Distance in bytes from the start of the file to the pixel data.
    uint32_t imageOffset;
    uint32_t genericSize;
    uint32_t industrySize;
    uint32_t userSize;
    uint32_t fileSize;
    char version[8];
    char fileName[100];
    char creationDate[12];
    char creationTime[12];
    char reserved[36];

    void swap();
};

struct ChannelInformation
{
    uint8_t designator[2];
    uint8_t bitsPerSample;
    uint8_t unused;
    // The readers take the image size from channel 0's record and do not compare the other
    // channels with it.
    uint32_t pixelsPerLine;
    uint32_t linesPerImage;
    float minimumData;
    float minimumQuantity;
    float maximumData;
    float maximumQuantity;

    void swap();
};

struct ImageInformation
{
    uint8_t orientation;
    uint8_t channelCount;
    uint8_t unused[2];
    ChannelInformation channel[8];
    float whitePoint[2];
    float redPrimary[2];
    float greenPrimary[2];
    float bluePrimary[2];
    char label[200];
    char reserved[28];

    void swap();
};

struct DataFormatInformation
{
    uint8_t interleave;
    uint8_t packing;
    uint8_t dataSign;
    uint8_t imageSense;
    uint32_t lineEndPadding;
    uint32_t channelEndPadding;
    char reserved[20];

    void swap();
};

struct ImageOriginInformation
{
    uint32_t xOffset;
    uint32_t yOffset;
    char fileName[100];
    char creationDate[12];
    char creationTime[12];
    char inputDevice[64];
    char deviceModel[32];
    char deviceSerial[32];
    float xPitch;
    float yPitch;
    float gamma;
    char reserved[40];

    void swap();
};

struct FilmInformation
{
    uint8_t manufacturer;
    // In this group of bytes, 255 stands for "undefined".
    uint8_t type;
    uint8_t offset;
    uint8_t prefix;
    uint32_t prefixNumber;
    uint32_t count;
    char format[32];
    uint32_t framePosition;
    float frameRate;
    char frameId[32];
    char slateInfo[200];
    char reserved[740];

    void swap();
};

struct Header
{
    FileInformation file;
    ImageInformation image;
    DataFormatInformation format;
    ImageOriginInformation origin;
    FilmInformation film;

    // Swapping twice restores the original order, so a section that has already been swapped must
    // not go through here again.
    void swap();
};

// A changed field or unexpected padding would shift everything after it; these checks turn that
// into a build error. For example, 192 bytes of file information plus 488 of image information put
// the data format at 680.
static_assert(sizeof(ChannelInformation) == 28, "Cineon channel record");
static_assert(offsetof(Header, image) == 192, "Cineon image information");
static_assert(offsetof(Header, format) == 680, "Cineon data format information");
static_assert(offsetof(Header, origin) == 712, "Cineon image origin information");
static_assert(offsetof(Header, film) == 1024, "Cineon film information");
static_assert(sizeof(Header) == 2048, "Cineon header");

} // namespace Cineon

// The names of the Cineon orientation codes 0 to 7.
extern const char* const orientationNames[8];

} // namespace ZolFB

#endif
