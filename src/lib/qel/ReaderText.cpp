// The operations through which the text parser builds a reader's description.

#include "Qel/Reader.h"

#include <cstring>

namespace Qel {

namespace {

// A "..." fill may expand a property to at most this many bytes.
constexpr std::uint64_t MAX_FILLED_BYTES = std::uint64_t(1) << 30;

std::string joined(const std::vector<std::string>& names)
{
    std::string result;
    for (const std::string& name : names)
    {
        if (!result.empty()) result += '.';
        result += name;
    }
    return result;
}

} // namespace

void Reader::beginHeader(unsigned version)
{
    m_header.numStrings = 0;
    m_header.numObjects = 0;
    m_header.version = version ? version : QEL_VERSION;
    m_header.flags = 1;
}

unsigned Reader::internString(const std::string& s)
{
    const auto found = m_stringMap.find(s);
    if (found != m_stringMap.end()) return found->second;
    const unsigned index = unsigned(m_strings.size());
    m_strings.push_back(s);
    m_stringMap.emplace(s, index);
    return index;
}

void Reader::beginObject(unsigned name, unsigned protocol, unsigned protocolVersion)
{
    ObjectInfo info;
    info.name = name;
    info.protocolName = protocol;
    info.protocolVersion = protocolVersion;
    takeReply(info, object(m_strings[name], m_strings[protocol], protocolVersion, info));
    m_objects.push_back(std::move(info));
}

bool Reader::beginComponent(unsigned name, unsigned interpretation)
{
    ComponentInfo info;
    info.name = name;
    info.interpretation = interpretation;
    info.childLevel = unsigned(m_componentStack.size());
    info.object = &m_objects.back();
    if (!appendFullName(info.fullName, joined(m_componentStack), m_strings[name])) return false;
    m_componentStack.push_back(m_strings[name]);
    ++info.object->numComponents;
    if (info.object->wanted)
        takeReply(info, component(m_strings[name], m_strings[interpretation], info));
    m_components.push_back(std::move(info));
    return true;
}

void Reader::endComponent() { m_componentStack.pop_back(); }

bool Reader::beginProperty(unsigned name, unsigned interpretation, const TypeSpec& spec)
{
    PropertyInfo info;
    info.name = name;
    info.type = spec.type;
    info.dims = spec.dims;
    info.interpretation = interpretation;
    info.component = &m_components.back();
    if (!appendFullName(info.fullName, info.component->fullName, m_strings[name])) return false;
    ++info.component->numProperties;
    m_valueBuffer.clear();
    m_typeSpec = spec;
    if (info.component->wanted)
        takeReply(info, property(m_strings[name], m_strings[interpretation], info));
    m_properties.push_back(std::move(info));
    return true;
}

std::uint64_t Reader::numAtomicValuesInBuffer() const
{
    const std::size_t valueSize = dataSizeInBytes(m_typeSpec.type);
    return valueSize ? m_valueBuffer.size() / valueSize : 0;
}

std::uint64_t Reader::numElementsInBuffer() const { return numAtomicValuesInBuffer() / elementSize(m_typeSpec); }

bool Reader::fillToSize(std::uint32_t n)
{
    const std::uint64_t elementBytes = bufferSizeInBytes(m_typeSpec.type, m_typeSpec.dims);
    std::uint64_t targetBytes;
    if (__builtin_mul_overflow(elementBytes, std::uint64_t(n), &targetBytes) || targetBytes > MAX_FILLED_BYTES)
    {
        parseError("property too large to fill with ...");
        return false;
    }
    if (m_valueBuffer.size() < elementBytes || elementBytes == 0) return true;
    const size_t lastElement = m_valueBuffer.size() - size_t(elementBytes);
    m_valueBuffer.reserve(size_t(targetBytes));
    while (m_valueBuffer.size() < targetBytes)
        m_valueBuffer.insert(m_valueBuffer.end(), m_valueBuffer.begin() + std::ptrdiff_t(lastElement),
                             m_valueBuffer.begin() + std::ptrdiff_t(lastElement + elementBytes));
    return true;
}

void Reader::endProperty()
{
    PropertyInfo& info = m_properties.back();
    const std::uint64_t elements = numElementsInBuffer();
    info.size = std::uint32_t(elements);
    // Only whole elements are delivered, so the bytes always match size and dims.
    const size_t bytes = size_t(elements * bufferSizeInBytes(info.type, info.dims));
    if (info.wanted)
        if (void* buffer = data(info, bytes))
        {
            if (bytes) std::memcpy(buffer, m_valueBuffer.data(), bytes);
            dataRead(info);
        }
    m_valueBuffer.clear();
}

void Reader::endFile() { m_header.numStrings = unsigned(m_strings.size()); }

} // namespace Qel
