// The frame buffer's colour description, kept as attributes named by ColorSpace.
#include <ZolFB/ColorSpace.h>
#include <ZolFB/FrameBuffer.h>

namespace ZolFB {

void FrameBuffer::setPrimaries(float whiteX, float whiteY, float redX, float redY, float greenX, float greenY,
                               float blueX, float blueY)
{
    // All four are stored as Vec2<float>, the type hasPrimaries tests for; a different type here
    // would make it return false.
    newAttribute(ColorSpace::WhitePrimary(), ZolMath::Vec2<float>(whiteX, whiteY));
    newAttribute(ColorSpace::RedPrimary(), ZolMath::Vec2<float>(redX, redY));
    newAttribute(ColorSpace::GreenPrimary(), ZolMath::Vec2<float>(greenX, greenY));
    newAttribute(ColorSpace::BluePrimary(), ZolMath::Vec2<float>(blueX, blueY));
}

bool FrameBuffer::hasPrimaries() const
{
    // True only when all four attributes exist and hold a Vec2<float>. The cast of a null pointer
    // is null, so a missing attribute and one of another type fail the same test.
    for (const std::string* key : {&ColorSpace::WhitePrimary(), &ColorSpace::RedPrimary(),
                                   &ColorSpace::GreenPrimary(), &ColorSpace::BluePrimary()})
        if (!dynamic_cast<const TypedFBAttribute<ZolMath::Vec2<float>>*>(findAttribute(*key))) return false;
    return true;
}

void FrameBuffer::removePrimaries()
{
    // Deletes by name without looking at the type, so it also removes entries that hasPrimaries
    // rejects. A missing name is no error, since the result of deleteAttribute is ignored and the
    // loop goes on.
    for (const std::string* key : {&ColorSpace::WhitePrimary(), &ColorSpace::RedPrimary(),
                                   &ColorSpace::GreenPrimary(), &ColorSpace::BluePrimary()})
        deleteAttribute(*key);
}

namespace {

// Returns a copy, which outlives the attribute. The result is empty when the attribute is missing,
// holds another type or holds an empty string, so callers cannot tell these cases apart by the
// value.
std::string stringAttribute(const FrameBuffer& fb, const std::string& name)
{
    auto* a = dynamic_cast<const TypedFBAttribute<std::string>*>(fb.findAttribute(name));
    return a ? a->value() : std::string();
}

} // namespace

void FrameBuffer::setPrimaryColorSpace(const std::string& name)
{
    newAttribute(ColorSpace::Primaries(), name);
}

bool FrameBuffer::hasPrimaryColorSpace() const
{
    return hasAttribute(ColorSpace::Primaries());
}

std::string FrameBuffer::primaryColorSpace() const
{
    return stringAttribute(*this, ColorSpace::Primaries());
}

void FrameBuffer::setTransferFunction(const std::string& name)
{
    newAttribute(ColorSpace::TransferFunction(), name);
}

bool FrameBuffer::hasTransferFunction() const
{
    return hasAttribute(ColorSpace::TransferFunction());
}

std::string FrameBuffer::transferFunction() const
{
    return stringAttribute(*this, ColorSpace::TransferFunction());
}

void FrameBuffer::setConversion(const std::string& name)
{
    newAttribute(ColorSpace::Conversion(), name);
}

std::string FrameBuffer::conversion() const
{
    return stringAttribute(*this, ColorSpace::Conversion());
}

void FrameBuffer::setRange(const std::string& name)
{
    newAttribute(ColorSpace::Range(), name);
}

std::string FrameBuffer::range() const
{
    return stringAttribute(*this, ColorSpace::Range());
}

void FrameBuffer::setICCprofile(const void* data, size_t bytes)
{
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    // The bytes are copied into the vector, so the caller keeps its own buffer. Null data or a
    // zero size gives the range (begin, begin), an empty profile, and no arithmetic is done on a
    // null pointer.
    newAttribute(ColorSpace::ICCProfileData(),
                 std::vector<unsigned char>(begin, begin && bytes ? begin + bytes : begin));
}

void FrameBuffer::setAdoptedNeutral(float x, float y)
{
    // Kept under its own name, apart from the four primaries, so removePrimaries leaves it in
    // place.
    newAttribute(ColorSpace::AdoptedNeutral(), ZolMath::Vec2<float>(x, y));
}

} // namespace ZolFB
