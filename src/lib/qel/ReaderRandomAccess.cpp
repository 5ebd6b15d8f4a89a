// Reading chosen objects, components and properties of a binary file opened
// with RANDOMACCESS, from the data positions its first read recorded.

#include "Qel/Reader.h"

namespace Qel {

bool Reader::accessProperty(PropertyInfo& info)
{
    takeReply(info, property(stringFromId(info.name), stringFromId(info.interpretation), info));
    if (!info.wanted) return !m_failed;
    if (info.dataOffset < 0)
    {
        fail("no data position for '" + info.fullName + "'; open a binary file with RANDOMACCESS");
        return false;
    }
    seekTo(info.dataOffset);
    return readProperty(info);
}

bool Reader::accessComponent(ComponentInfo& info)
{
    takeReply(info, component(stringFromId(info.name), info));
    if (!info.wanted) return !m_failed;
    if (std::uint64_t(info.firstProperty) + info.numProperties > m_properties.size())
    {
        fail("no property positions for '" + info.fullName + "'; open a binary file with RANDOMACCESS");
        return false;
    }
    for (std::uint32_t i = 0; i < info.numProperties; ++i)
        if (!accessProperty(m_properties[info.firstProperty + i])) return false;
    return true;
}

bool Reader::accessObject(ObjectInfo& info)
{
    takeReply(info, object(stringFromId(info.name), stringFromId(info.protocolName), info.protocolVersion, info));
    if (!info.wanted) return !m_failed;
    if (std::uint64_t(info.firstComponent) + info.numComponents > m_components.size())
    {
        fail("no component positions for this object; open a binary file with RANDOMACCESS");
        return false;
    }
    for (std::uint32_t i = 0; i < info.numComponents; ++i)
        if (!accessComponent(m_components[info.firstComponent + i])) return false;
    return true;
}

} // namespace Qel
