/*
 * Turns the metadata OpenImageIO found in a file into attributes of a frame buffer. Each extra
 * attribute goes through readAttr, which chooses the host type by the value's base type. An ICC
 * profile becomes the buffer's profile and colour-space settings instead of a plain attribute.
 */
#include "OIIO/OiioAttributes.h"

#include <ZolFB/ColorSpace.h>

#include <Imath/half.h>

#include <cstdint>
#include <cstring>

namespace ZolFB {

namespace {

template <typename T>
T firstValue(const OIIO::ParamValue& p)
{
    T value;
    // The data pointer is untyped, so the bytes are copied rather than read through a cast that
    // could be misaligned. T must not be wider than the stored value, which the switch in readAttr
    // ensures.
    std::memcpy(&value, p.data(), sizeof value);
    return value;
}

half halfOf(uint16_t bits)
{
    half h;
    // The 16 bits already are a half's pattern, and passing them as a number would convert them:
    // 0x3C00 has to become 1.0, not 15360.
    h.setBits(bits);
    return h;
}

void readICCProfile(FrameBuffer& fb, const OIIO::ParamValue& p)
{
    const OIIO::TypeDesc type = p.type();
    // A type that is no array has length 0 but still holds one element. A profile stored as 3144
    // UINT8 elements gives 1 * 1 * 3144 bytes.
    const size_t arrayLength = type.arraylen > 1 ? size_t(type.arraylen) : 1;
    fb.setICCprofile(p.data(), type.basesize() * type.aggregate * arrayLength);
    fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
    fb.setTransferFunction(ColorSpace::ICCProfile());
}

void readAttr(FrameBuffer& fb, const OIIO::ImageSpec& spec, const OIIO::ParamValue& p)
{
    const std::string name = p.name().string();
    const bool one = p.nvalues() == 1;
    switch (p.type().basetype)
    {
    case OIIO::TypeDesc::UNKNOWN:
    case OIIO::TypeDesc::NONE:
    case OIIO::TypeDesc::UINT64:
    case OIIO::TypeDesc::INT64: fb.newAttribute(name, "-Unknown-"); break;
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8:
        // Other 8-bit attributes are dropped without a placeholder.
        if (name == "ICCProfile") readICCProfile(fb, p);
        break;
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16:
        if (one) fb.newAttribute(name, firstValue<short>(p));
        break;
    case OIIO::TypeDesc::UINT32:
        if (one) fb.newAttribute(name, firstValue<unsigned int>(p));
        break;
    case OIIO::TypeDesc::INT32:
        if (one) fb.newAttribute(name, firstValue<int>(p));
        break;
    case OIIO::TypeDesc::HALF:
        if (one) fb.newAttribute(name, halfOf(firstValue<uint16_t>(p)));
        break;
    case OIIO::TypeDesc::FLOAT:
        if (one) fb.newAttribute(name, firstValue<float>(p));
        break;
    case OIIO::TypeDesc::DOUBLE:
        if (one) fb.newAttribute(name, firstValue<double>(p));
        break;
    case OIIO::TypeDesc::STRING:
        if (one) fb.newAttribute(name, std::string(spec.get_string_attribute(name, "?")));
        break;
    default: break;
    }
}

} // namespace

void readAttrs(FrameBuffer& fb, const OIIO::ImageSpec& spec)
{
    for (const OIIO::ParamValue& p : spec.extra_attribs) readAttr(fb, spec, p);
    fb.newAttribute("Reader", "OpenImageIO");
}

void setAlphaType(FrameBuffer& fb, bool photoshop)
{
    fb.newAttribute("AlphaType", photoshop ? "Unpremultiplied" : "Premultiplied");
}

} // namespace ZolFB
