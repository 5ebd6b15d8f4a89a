#ifndef ZOL_TEST_ATTRIBUTETEXT_H
#define ZOL_TEST_ATTRIBUTETEXT_H

#include <ZolFB/FrameBuffer.h>

#include <string>

namespace ZolTest {

// What attributeText gives for an attribute the buffer does not have.
inline constexpr const char* noAttribute = "<no attribute>";

// The value of attribute `name` of `fb` as text, or noAttribute.
inline std::string attributeText(const ZolFB::FrameBuffer& fb, const std::string& name)
{
    const ZolFB::FBAttribute* attribute = fb.findAttribute(name);
    return attribute ? attribute->valueAsString() : noAttribute;
}

} // namespace ZolTest

#endif
