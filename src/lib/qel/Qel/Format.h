#ifndef QEL_FORMAT_H
#define QEL_FORMAT_H

// The typed-property file model: type codes, record layouts and the small
// stateless helpers that the reader, the writer and the text parser share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Qel {

enum DataType : std::uint32_t
{
    Int = 0,
    Float = 1,
    Double = 2,
    Half = 3,
    String = 4,
    Boolean = 5,
    Short = 6,
    Byte = 7,
    NotNumeric = 9
};

constexpr std::uint32_t QEL_VERSION = 4;
constexpr std::uint32_t QEL_MAGIC = 671;
constexpr std::uint32_t QEL_MAGIC_SWAPPED = 0x9F020000;
// The four characters "QELa" read as one word in this machine's order, and reversed.
constexpr std::uint32_t QEL_TEXT_MAGIC = 0x614C4551;
constexpr std::uint32_t QEL_TEXT_MAGIC_SWAPPED = 0x51454C61;

// Component flags.
constexpr std::uint32_t TRANSPOSED = 1;
constexpr std::uint32_t MATRIX = 2;

struct Dimensions
{
    std::uint32_t xsize = 0;
    std::uint32_t ysize = 0;
    std::uint32_t zsize = 0;
    std::uint32_t wsize = 0;
};

struct TypeSpec
{
    DataType type = Int;
    std::uint32_t size = 0;
    Dimensions dims;
};

struct Header
{
    std::uint32_t magic = 0;
    std::uint32_t numStrings = 0;
    std::uint32_t numObjects = 0;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
};

struct ObjectHeader
{
    std::uint32_t name = 0;
    std::uint32_t protocolName = 0;
    std::uint32_t protocolVersion = 0;
    std::uint32_t numComponents = 0;
    std::uint32_t pad = 0;
};

struct ComponentHeader
{
    std::uint32_t name = 0;
    std::uint32_t numProperties = 0;
    std::uint32_t flags = 0;
    std::uint32_t interpretation = 0;
    std::uint32_t childLevel = 0;
};

struct PropertyHeader
{
    std::uint32_t name = 0;
    std::uint32_t size = 0;
    DataType type = Int;
    Dimensions dims;
    std::uint32_t interpretation = 0;
};

struct TypeSize
{
    DataType type;
    std::size_t size;
};
extern const TypeSize Csizes[8];

// Bytes per value; the top bit of the code is ignored. 0 for codes outside the table.
std::size_t dataSizeInBytes(std::uint32_t type);
// True when the code (top bit ignored) is one of the eight types of the table.
bool isKnownType(std::uint32_t type);
// Values per element: the product of the extents, 0 and 1 counting as 1.
// Saturates at UINT64_MAX when the product does not fit.
std::uint64_t elementSize(const Dimensions& dims);
std::uint64_t elementSize(const TypeSpec& spec);
// Bytes of one element (saturating like elementSize).
std::uint64_t bufferSizeInBytes(DataType type, const Dimensions& dims);
// Bytes of `size` elements, or false when the count does not fit in 64 bits.
bool dataSizeOf(std::uint32_t type, std::uint32_t size, const Dimensions& dims,
                std::uint64_t& bytes);
// The keyword of the type ("int" ... "byte"); "" for codes outside the table.
const char* typeName(std::uint32_t type);
bool isNumber(std::uint32_t type);
// {value, kind}: kind Int, Float or Double, or NotNumeric (value 0).
std::pair<double, DataType> asNumber(const void* value, DataType type);
bool isQELFile(const char* path);
// Declared for splitting dotted component names; leaves `parts` unchanged.
void splitComponentName(const std::string& name, std::vector<std::string>& parts);

// Reverses every value of `count` values of `type` in place.
void reverseValues(void* data, std::uint64_t count, std::uint32_t type);

} // namespace Qel

#endif
