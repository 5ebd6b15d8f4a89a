#include "Qel/Format.h"

#include <Imath/half.h>
#include <zlib.h>

#include <cstring>

namespace Qel {

const TypeSize Csizes[8] = {
    {Int, 4}, {Float, 4}, {Double, 8}, {Half, 2}, {String, 4}, {Boolean, 1}, {Short, 2}, {Byte, 1},
};

namespace {

constexpr std::uint32_t TYPE_MASK = 0x7FFFFFFF;

const char* const typeNames[8] = {"int", "float", "double", "half", "string", "bool", "short", "byte"};

template <typename T> T load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

bool isKnownType(std::uint32_t type) { return (type & TYPE_MASK) < 8; }

std::size_t dataSizeInBytes(std::uint32_t type)
{
    return isKnownType(type) ? Csizes[type & TYPE_MASK].size : 0;
}

std::uint64_t elementSize(const Dimensions& dims)
{
    std::uint64_t product = 1;
    for (std::uint32_t extent : {dims.xsize, dims.ysize, dims.zsize, dims.wsize})
        if (extent > 1 && __builtin_mul_overflow(product, std::uint64_t(extent), &product))
            return UINT64_MAX;
    return product;
}

std::uint64_t elementSize(const TypeSpec& spec) { return elementSize(spec.dims); }

std::uint64_t bufferSizeInBytes(DataType type, const Dimensions& dims)
{
    std::uint64_t bytes;
    if (__builtin_mul_overflow(elementSize(dims), std::uint64_t(dataSizeInBytes(type)), &bytes))
        return UINT64_MAX;
    return bytes;
}

bool dataSizeOf(std::uint32_t type, std::uint32_t size, const Dimensions& dims, std::uint64_t& bytes)
{
    const std::uint64_t perElement = elementSize(dims);
    return perElement != UINT64_MAX
        && !__builtin_mul_overflow(perElement, std::uint64_t(dataSizeInBytes(type)), &bytes)
        && !__builtin_mul_overflow(bytes, std::uint64_t(size), &bytes);
}

const char* typeName(std::uint32_t type) { return isKnownType(type) ? typeNames[type & TYPE_MASK] : ""; }

bool isNumber(std::uint32_t type) { return type != String && type != NotNumeric; }

std::pair<double, DataType> asNumber(const void* value, DataType type)
{
    switch (type)
    {
    case Int: return {double(load<std::int32_t>(value)), Int};
    case Short: return {double(load<std::int16_t>(value)), Int};
    case Byte: return {double(load<std::uint8_t>(value)), Int};
    case Float: return {double(load<float>(value)), Float};
    case Half: return {double(float(load<Imath::half>(value))), Float};
    case Double: return {load<double>(value), Double};
    default: return {0.0, NotNumeric};
    }
}

bool isQELFile(const char* path)
{
    gzFile file = gzopen(path, "rb");
    if (!file) return false;
    unsigned char head[20];
    const bool complete = gzread(file, head, sizeof head) == int(sizeof head);
    gzclose(file);
    if (!complete) return false;
    const std::uint32_t magic = load<std::uint32_t>(head);
    return magic == QEL_MAGIC || magic == QEL_MAGIC_SWAPPED || magic == QEL_TEXT_MAGIC
        || magic == QEL_TEXT_MAGIC_SWAPPED;
}

void splitComponentName(const std::string&, std::vector<std::string>&) {}

void reverseValues(void* data, std::uint64_t count, std::uint32_t type)
{
    auto* bytes = static_cast<unsigned char*>(data);
    switch (dataSizeInBytes(type))
    {
    case 2:
        for (std::uint64_t i = 0; i < count; ++i, bytes += 2)
            std::swap(bytes[0], bytes[1]);
        break;
    case 4:
        for (std::uint64_t i = 0; i < count; ++i, bytes += 4)
        {
            std::uint32_t v;
            std::memcpy(&v, bytes, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytes, &v, 4);
        }
        break;
    case 8:
        for (std::uint64_t i = 0; i < count; ++i, bytes += 8)
        {
            std::uint64_t v;
            std::memcpy(&v, bytes, 8);
            v = __builtin_bswap64(v);
            std::memcpy(bytes, &v, 8);
        }
        break;
    default: break;
    }
}

} // namespace Qel
