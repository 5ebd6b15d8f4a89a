// The binary form: header, string table, object, component and property
// records, then the data of every property in declaration order.

#include "Qel/Reader.h"

#include "ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Qel {

namespace {

// Data of a source that cannot vouch for their size (a compressed file may
// claim a thousand times its size) are read in pieces of this many bytes,
// so that memory follows what really arrives.
constexpr std::uint64_t UNVOUCHED_PIECE = 1 << 20;

// A property's data read piece by piece, until all arrived or the source ended.
class Pieces
{
  public:
    bool read(ByteSource& source, std::uint64_t bytes)
    {
        while (bytes > 0)
        {
            const size_t size = size_t(std::min(bytes, UNVOUCHED_PIECE));
            m_pieces.emplace_back(new char[size], size);
            if (!source.read(m_pieces.back().first.get(), size)) return false;
            bytes -= size;
        }
        return true;
    }

    // Copies the pieces into `buffer`, giving each back once copied.
    void moveTo(void* buffer)
    {
        auto* at = static_cast<char*>(buffer);
        for (auto& [piece, size] : m_pieces)
        {
            std::memcpy(at, piece.get(), size);
            at += size;
            piece.reset();
        }
    }

  private:
    std::vector<std::pair<std::unique_ptr<char[]>, size_t>> m_pieces;
};

} // namespace

std::uint64_t Reader::remaining()
{
    if (m_sourceLimit == UINT64_MAX) return UINT64_MAX;
    const std::int64_t position = tell();
    return position < 0 || std::uint64_t(position) > m_sourceLimit ? 0 : m_sourceLimit - std::uint64_t(position);
}

bool Reader::checkCount(std::uint64_t count, std::uint64_t recordSize, const char* what)
{
    if (count <= UINT32_MAX && count * recordSize <= remaining()) return true;
    fail(std::string("malformed file, too many ") + what);
    return false;
}

bool Reader::readWords(std::uint32_t* words, size_t count)
{
    if (!read(words, count * sizeof *words)) return false;
    if (m_swapped)
        for (size_t i = 0; i < count; ++i)
            words[i] = __builtin_bswap32(words[i]);
    return true;
}

void Reader::readMagicNumber()
{
    m_header.magic = 0;
    read(&m_header.magic, sizeof m_header.magic);
}

bool Reader::readHeader()
{
    std::uint32_t words[4];
    if (!read(words, sizeof words)) return false;
    if (m_header.magic == QEL_MAGIC_SWAPPED)
    {
        m_swapped = true;
        m_header.magic = QEL_MAGIC;
        for (std::uint32_t& word : words)
            word = __builtin_bswap32(word);
    }
    else if (m_header.magic != QEL_MAGIC)
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", m_header.magic);
        fail(std::string("bad magic number (") + hex + ")");
        return false;
    }
    m_header.numStrings = words[0];
    m_header.numObjects = words[1];
    m_header.version = words[2];
    m_header.flags = words[3];
    if (m_header.version < 2 || m_header.version > QEL_VERSION)
    {
        std::fprintf(stderr,
                     "ERROR: Qel::Reader: qel file version == %u, which is not readable by this version (v%u)\n",
                     m_header.version, QEL_VERSION);
        fail("version mismatch");
        return false;
    }
    header(m_header);
    return !m_failed;
}

bool Reader::readStringTable()
{
    // Every string takes at least its NUL byte.
    if (!checkCount(m_header.numStrings, 1, "strings")) return false;
    for (std::uint32_t i = 0; i < m_header.numStrings; ++i)
    {
        std::string s;
        char c;
        for (;;)
        {
            if (!get(c))
            {
                fail("malformed file, truncated string table");
                return false;
            }
            if (c == 0) break;
            s += c;
        }
        m_strings.push_back(std::move(s));
    }
    return !m_failed;
}

bool Reader::readObjects()
{
    const size_t recordWords = m_header.version == 2 ? 4 : 5;
    if (!checkCount(m_header.numObjects, recordWords * 4, "objects")) return false;
    std::uint64_t componentCount = 0;
    for (std::uint32_t i = 0; i < m_header.numObjects; ++i)
    {
        std::uint32_t words[5] = {};
        if (!readWords(words, recordWords)) return false;
        ObjectInfo info;
        info.name = words[0];
        info.protocolName = words[1];
        info.protocolVersion = words[2];
        info.numComponents = words[3];
        info.pad = words[4];
        if (!validStringIndex(info.name) || !validStringIndex(info.protocolName)) return false;
        info.firstComponent = std::uint32_t(componentCount);
        componentCount += info.numComponents;
        if (componentCount > UINT32_MAX)
        {
            fail("malformed file, too many components");
            return false;
        }
        if (!(m_mode & RANDOMACCESS))
            takeReply(info, object(m_strings[info.name], m_strings[info.protocolName], info.protocolVersion, info));
        m_objects.push_back(std::move(info));
        if (m_failed) return false;
    }
    return true;
}

bool Reader::readComponents()
{
    const size_t recordWords = m_header.version == 2 ? 3 : 5;
    std::uint64_t total = 0;
    for (const ObjectInfo& object : m_objects)
        total += object.numComponents;
    if (!checkCount(total, recordWords * 4, "components")) return false;

    std::uint64_t propertyCount = 0;
    std::vector<ComponentInfo*> ancestors; // strictly rising childLevel
    for (ObjectInfo& object : m_objects)
    {
        ancestors.clear();
        for (std::uint32_t i = 0; i < object.numComponents; ++i)
        {
            std::uint32_t words[5] = {};
            if (!readWords(words, recordWords)) return false;
            ComponentInfo info;
            info.name = words[0];
            info.numProperties = words[1];
            info.flags = words[2];
            info.interpretation = words[3];
            info.childLevel = words[4];
            info.object = &object;
            info.firstProperty = std::uint32_t(propertyCount);
            propertyCount += info.numProperties;
            if (propertyCount > UINT32_MAX)
            {
                fail("malformed file, too many properties");
                return false;
            }
            // The parent is the nearest earlier component with a smaller level.
            while (!ancestors.empty() && ancestors.back()->childLevel >= info.childLevel)
                ancestors.pop_back();
            info.parent = ancestors.empty() ? nullptr : ancestors.back();
            if (!validStringIndex(info.name)
                || !appendFullName(info.fullName, info.parent ? info.parent->fullName : std::string(),
                                   m_strings[info.name]))
                return false;
            if (object.wanted && !(m_mode & RANDOMACCESS))
            {
                if (!validStringIndex(info.interpretation)) return false;
                takeReply(info, component(m_strings[info.name], m_strings[info.interpretation], info));
            }
            m_components.push_back(std::move(info));
            ancestors.push_back(&m_components.back());
            if (m_failed) return false;
        }
    }
    return true;
}

bool Reader::readProperties()
{
    const size_t recordWords = m_header.version == 2 ? 4 : m_header.version == 3 ? 6 : 8;
    std::uint64_t total = 0;
    for (const ComponentInfo& component : m_components)
        total += component.numProperties;
    if (!checkCount(total, recordWords * 4, "properties")) return false;

    for (ComponentInfo& component : m_components)
    {
        for (std::uint32_t i = 0; i < component.numProperties; ++i)
        {
            std::uint32_t words[8] = {};
            if (!readWords(words, recordWords)) return false;
            PropertyInfo info;
            info.name = words[0];
            info.size = words[1];
            info.type = DataType(words[2]);
            info.dims.xsize = words[3];
            if (m_header.version == 3)
                info.interpretation = words[4];
            else if (m_header.version == 4)
            {
                info.dims.ysize = words[4];
                info.dims.zsize = words[5];
                info.dims.wsize = words[6];
                info.interpretation = words[7];
            }
            info.component = &component;
            if (!isKnownType(info.type))
            {
                fail("malformed file, invalid data type");
                return false;
            }
            if (!validStringIndex(info.name)
                || !appendFullName(info.fullName, component.fullName, m_strings[info.name]))
                return false;
            if (component.wanted && !(m_mode & RANDOMACCESS))
            {
                if (!validStringIndex(info.interpretation)) return false;
                takeReply(info, property(m_strings[info.name], m_strings[info.interpretation], info));
            }
            m_properties.push_back(std::move(info));
            if (m_failed) return false;
        }
    }
    return true;
}

bool Reader::readBinaryQEL()
{
    if (m_failed || !readHeader() || !readStringTable() || !readObjects() || !readComponents()
        || !readProperties())
        return false;
    descriptionComplete();
    if (m_failed) return false;
    if (m_mode & HEADERONLY) return true;

    for (ComponentInfo& component : m_components)
    {
        if (component.flags & TRANSPOSED)
        {
            std::fprintf(stderr, "ERROR: Transposed data for '%s.%s' is currently unsupported.\n",
                         m_strings[component.object->name].c_str(), m_strings[component.name].c_str());
            fail("transposed data is unsupported");
            return false;
        }
        for (std::uint32_t i = 0; i < component.numProperties; ++i)
            if (!readProperty(m_properties[component.firstProperty + i])) return false;
    }
    return !m_failed;
}

bool Reader::readProperty(PropertyInfo& info)
{
    std::uint64_t bytes;
    if (!dataSizeOf(info.type, info.size, info.dims, bytes))
    {
        fail("malformed file, property too large");
        return false;
    }
    // A source that cannot hold the data fails before a buffer is asked for.
    if (bytes > remaining())
    {
        failShortRead();
        return false;
    }
    info.dataOffset = tell();
    if (info.wanted)
    {
        if (bytes > UNVOUCHED_PIECE && !(m_source && m_source->holdsLimit())) return readUnvouched(info, bytes);
        if (void* buffer = data(info, size_t(bytes)))
        {
            if (!read(buffer, size_t(bytes))) return false;
            if (m_swapped) reverseValues(buffer, bytes / dataSizeInBytes(info.type), info.type);
            dataRead(info);
            return !m_failed;
        }
    }
    seekForward(bytes);
    return !m_failed;
}

bool Reader::readUnvouched(PropertyInfo& info, std::uint64_t bytes)
{
    Pieces pieces;
    if (!pieces.read(*m_source, bytes))
    {
        failShortRead();
        return false;
    }
    if (void* buffer = data(info, size_t(bytes)))
    {
        pieces.moveTo(buffer);
        if (m_swapped) reverseValues(buffer, bytes / dataSizeInBytes(info.type), info.type);
        dataRead(info);
    }
    return !m_failed;
}

} // namespace Qel
