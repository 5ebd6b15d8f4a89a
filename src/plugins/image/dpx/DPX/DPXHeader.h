#ifndef DPX_DPXHEADER_H
#define DPX_DPXHEADER_H

#include <cstddef>
#include <cstdint>

namespace ZolFB {
namespace DPX {

// The 2048-byte DPX file header, laid out exactly as the file stores it.
// Numeric fields are in the file's byte order until swap() is called.
struct DPXImageElement
{
    uint32_t dataSign;
    uint32_t refLowData;
    float refLowQuantity;
    uint32_t refHighData;
    float refHighQuantity;
    uint8_t descriptor;
    uint8_t transfer;
    uint8_t colorimetric;
    uint8_t bitSize;
    uint16_t packing;
    uint16_t encoding;
    uint32_t dataOffset;
    uint32_t endOfLinePadding;
    uint32_t endOfImagePadding;
    char description[32];

    void swap();
};

struct DPXImageInformation
{
    uint16_t orientation;
    uint16_t elementCount;
    uint32_t pixelsPerLine;
    uint32_t linesPerElement;
    DPXImageElement element[8];
    uint8_t reserved[52];

    // Reverses every numeric field, all eight elements whatever the count says.
    void swap();
};

struct DPXHeader
{
    static constexpr uint32_t magicNumber = 0x53445058;  // "XPDS" in a little-endian file
    static constexpr uint32_t cineonMagic = 0x802A5FD7;  // a Cineon file, seen after swapping

    // File information.
    uint32_t magic;
    uint32_t imageOffset;
    char version[8];
    uint32_t fileSize;
    uint32_t dittoKey;
    uint32_t genericSize;
    uint32_t industrySize;
    uint32_t userSize;
    char fileName[100];
    char creationTime[24];
    char creator[100];
    char project[200];
    char copyright[200];
    uint32_t encryptionKey;
    char reserved1[104];

    DPXImageInformation image;

    // Image orientation.
    uint32_t xOffset;
    uint32_t yOffset;
    float xCenter;
    float yCenter;
    uint32_t xOriginalSize;
    uint32_t yOriginalSize;
    char sourceFileName[100];
    char sourceCreationTime[24];
    char inputDevice[32];
    char inputSerial[32];
    uint16_t borderXL;
    uint16_t borderXR;
    uint16_t borderYT;
    uint16_t borderYB;
    uint32_t pixelAspectH;
    uint32_t pixelAspectV;
    uint8_t reserved2[28];

    // Motion-picture film information.
    char filmMfgId[2];
    char filmType[2];
    char filmOffset[2];
    char filmPrefix[6];
    char filmCount[4];
    char filmFormat[32];
    uint32_t framePosition;
    uint32_t sequenceLength;
    uint32_t heldCount;
    float filmFrameRate;
    float shutterAngle;
    char frameId[32];
    char slateInfo[100];
    uint8_t reserved3[56];

    // Television information.
    uint32_t timeCode;
    uint32_t userBits;
    uint8_t interlace;
    uint8_t fieldNumber;
    uint8_t videoSignal;
    uint8_t padding;
    float horizontalSampleRate;
    float verticalSampleRate;
    float tvFrameRate;
    float timeOffset;
    float gamma;
    float blackLevel;
    float blackGain;
    float breakPoint;
    float whiteLevel;
    float integrationTimes;
    uint8_t reserved4[76];

    // Reverses every numeric field (a file of the other byte order).
    void swap();
};

static_assert(sizeof(DPXImageElement) == 72, "DPX image element record");
static_assert(offsetof(DPXHeader, image) == 768, "DPX image information");
static_assert(offsetof(DPXHeader, xOffset) == 1408, "DPX orientation section");
static_assert(offsetof(DPXHeader, filmMfgId) == 1664, "DPX film section");
static_assert(offsetof(DPXHeader, timeCode) == 1920, "DPX television section");
static_assert(sizeof(DPXHeader) == 2048, "DPX header");

// Undefined-value conventions of the header.
inline bool definedU32(uint32_t v) { return v != 0xFFFFFFFFu; }
// Defined: not a NaN and below 2139000064.0 (rejects all ones and infinities).
inline bool definedR32(float v) { return v == v && v < 2139000064.0f; }

} // namespace DPX
} // namespace ZolFB

#endif
