#include "Qel/Reader.h"

#include "QELParse.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace Qel {

namespace {

// Deflate expands at most 1032 to 1: an upper bound of what a gzip file holds.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
// Full names may take this many bytes per source byte, plus a fixed allowance.
constexpr std::uint64_t NAME_BYTES_PER_SOURCE_BYTE = 8;
constexpr std::uint64_t NAME_ALLOWANCE = 1 << 20;
constexpr unsigned GZ_BUFFER_SIZE = 1 << 17;
constexpr size_t GZ_MAX_READ = 1 << 30;

gzFile gz(void* handle) { return static_cast<gzFile>(handle); }

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

} // namespace

// Presents a memory block as an input stream, for text held in memory.
class Reader::MemoryStreamBuf : public std::streambuf
{
  public:
    MemoryStreamBuf(const void* data, size_t size)
    {
        char* begin = const_cast<char*>(static_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

Reader::Reader(unsigned mode) : m_mode(mode) {}

Reader::~Reader() { close(); }

void Reader::close()
{
    m_data = nullptr;
    m_size = m_position = 0;
    if (m_ownsSource) delete m_stream;
    m_stream = nullptr;
    m_memoryBuf.reset();
    if (m_gz) gzclose(gz(m_gz));
    m_gz = nullptr;
    m_gzDirect = false;
    m_lastGet = 0;
    m_objects.clear();
    m_components.clear();
    m_properties.clear();
    m_strings.clear();
    m_stringMap.clear();
    m_componentStack.clear();
    m_valueBuffer.clear();
    m_typeSpec = TypeSpec();
    m_failed = false;
    m_why.clear();
    m_fileName.clear();
    m_ownsSource = false;
    m_swapped = false;
    m_line = m_char = 0;
    m_header = Header();
    m_sourceLimit = m_nameBudget = UINT64_MAX;
}

void Reader::fail(const std::string& why)
{
    m_failed = true;
    m_why = why;
}

bool Reader::finish(bool ok) { return ok && !m_failed; }

// ---- opening ----

bool Reader::open(const char* path)
{
    close();
    struct stat status;
    if (stat(path, &status) != 0)
    {
        fail("File does not exist");
        return false;
    }
    m_fileName = path;
    if (!openGzip(path)) return open((std::string(path) + ".gz").c_str());
    m_ownsSource = true;
    readMagicNumber();
    if (m_header.magic != QEL_TEXT_MAGIC && m_header.magic != QEL_TEXT_MAGIC_SWAPPED)
        return finish(readBinaryQEL());

    // Text is parsed from the raw bytes of the file.
    gzclose(gz(m_gz));
    m_gz = nullptr;
    auto* file = new std::ifstream(path, std::ios::binary);
    if (!file->good())
    {
        delete file;
        fail("stream failed to open");
        return false;
    }
    m_stream = file;
    measureSource();
    return readFromStream(TEXTONLY);
}

bool Reader::openGzip(const char* path)
{
    gzFile file = gzopen(path, "rb");
    if (!file) return false;
    gzbuffer(file, GZ_BUFFER_SIZE);
    m_gz = file;
    m_gzDirect = gzdirect(file) != 0;
    struct stat status;
    const std::uint64_t fileSize = stat(path, &status) == 0 ? std::uint64_t(status.st_size) : UINT64_MAX;
    m_sourceLimit = m_gzDirect ? fileSize : saturatingProduct(fileSize, MAX_DEFLATE_RATIO);
    m_nameBudget = saturatingProduct(m_sourceLimit, NAME_BYTES_PER_SOURCE_BYTE) + NAME_ALLOWANCE;
    return true;
}

bool Reader::open(const void* data, size_t size, const char* name)
{
    close();
    if (size == 0 || !data) return false;
    m_fileName = name ? name : "";
    if (m_mode & TEXTONLY)
    {
        m_memoryBuf = std::make_unique<MemoryStreamBuf>(data, size);
        m_stream = new std::istream(m_memoryBuf.get());
        m_ownsSource = true;
        measureSource();
        return readFromStream(TEXTONLY);
    }
    m_data = static_cast<const char*>(data);
    m_size = size;
    m_sourceLimit = size;
    m_nameBudget = saturatingProduct(size, NAME_BYTES_PER_SOURCE_BYTE) + NAME_ALLOWANCE;
    readMagicNumber();
    if (m_header.magic == QEL_MAGIC || m_header.magic == QEL_MAGIC_SWAPPED) return finish(readBinaryQEL());
    return false;
}

bool Reader::open(std::istream& stream, const char* name, unsigned mode)
{
    close();
    m_stream = &stream;
    m_fileName = name ? name : "";
    measureSource();
    return readFromStream(mode);
}

void Reader::measureSource()
{
    const std::istream::pos_type start = m_stream->tellg();
    m_sourceLimit = UINT64_MAX;
    if (start != std::istream::pos_type(-1) && m_stream->seekg(0, std::ios::end))
    {
        const std::istream::pos_type end = m_stream->tellg();
        if (end != std::istream::pos_type(-1)) m_sourceLimit = std::uint64_t(std::streamoff(end));
        m_stream->seekg(start);
    }
    m_stream->clear();
    m_nameBudget = m_sourceLimit == UINT64_MAX
        ? UINT64_MAX
        : saturatingProduct(m_sourceLimit, NAME_BYTES_PER_SOURCE_BYTE) + NAME_ALLOWANCE;
}

bool Reader::readFromStream(unsigned mode)
{
    if (!((m_mode | mode) & TEXTONLY))
    {
        const std::istream::pos_type start = m_stream->tellg();
        char magic[4] = {};
        m_stream->read(magic, sizeof magic);
        std::memcpy(&m_header.magic, magic, sizeof magic);
        if (m_stream->gcount() == 4 && (m_header.magic == QEL_MAGIC || m_header.magic == QEL_MAGIC_SWAPPED))
            return finish(readBinaryQEL());
        m_stream->clear();
        m_stream->seekg(start == std::istream::pos_type(-1) ? std::istream::pos_type(0) : start);
    }
    return readTextQEL();
}

bool Reader::readTextQEL()
{
    m_header.magic = QEL_TEXT_MAGIC;
    if (!QELParse(*this, *m_stream))
    {
        fail("failed to parse text QEL");
        return false;
    }
    header(m_header);
    descriptionComplete();
    return finish(true);
}

// ---- default callbacks ----

void Reader::header(const Header&) {}
void Reader::descriptionComplete() {}

Reader::Reply Reader::object(const std::string&, const std::string&, unsigned, const ObjectInfo&)
{
    return Reply();
}

Reader::Reply Reader::component(const std::string& name, const std::string&, const ComponentInfo& info)
{
    return component(name, info);
}

Reader::Reply Reader::property(const std::string& name, const std::string&, const PropertyInfo& info)
{
    return property(name, info);
}

Reader::Reply Reader::component(const std::string&, const ComponentInfo&) { return Reply(); }
Reader::Reply Reader::property(const std::string&, const PropertyInfo&) { return Reply(); }
void* Reader::data(const PropertyInfo&, size_t) { return nullptr; }
void Reader::dataRead(const PropertyInfo&) {}

void Reader::printParseMessage(const char* prefix, const char* message) const
{
    std::fprintf(stderr, "%sparsing QEL file \"%s\" at line %u, char %u : %s\n", prefix, m_fileName.c_str(),
                 m_line, m_char, message);
}

void Reader::parseError(const char* message) { printParseMessage("ERROR: ", message); }
void Reader::parseWarning(const char* message) { printParseMessage("WARNING: ", message); }

// ---- strings ----

const std::string& Reader::stringFromId(unsigned index)
{
    static const std::string empty;
    if (index < m_strings.size()) return m_strings[index];
    std::fprintf(stderr, "WARNING: Qel::Reader: Malformed qel file: invalid string index\n");
    fail("malformed file, invalid string index");
    return empty;
}

unsigned Reader::idFromString(const std::string& s)
{
    std::fprintf(stderr, "WARNING: Qel::Reader: Malformed qel file: invalid string \"%s\"\n", s.c_str());
    fail("malformed file, invalid string");
    return 0xFFFFFFFF;
}

bool Reader::validStringIndex(std::uint32_t index)
{
    if (index < m_strings.size()) return true;
    stringFromId(index);
    return false;
}

bool Reader::appendFullName(std::string& fullName, const std::string& prefix, const std::string& name)
{
    const std::uint64_t length = prefix.empty() ? name.size() : prefix.size() + 1 + name.size();
    if (length > m_nameBudget)
    {
        fail("malformed file, names too long");
        return false;
    }
    m_nameBudget -= length;
    fullName.reserve(length);
    if (!prefix.empty()) fullName.append(prefix).append(1, '.');
    fullName.append(name);
    return true;
}

// ---- binary reading ----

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
        {
            const Reply reply = object(m_strings[info.name], m_strings[info.protocolName], info.protocolVersion, info);
            info.wanted = reply.wanted;
            info.userData = reply.userData;
        }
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
                const Reply reply = component(m_strings[info.name], m_strings[info.interpretation], info);
                info.wanted = reply.wanted;
                info.userData = reply.userData;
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
                const Reply reply = property(m_strings[info.name], m_strings[info.interpretation], info);
                info.wanted = reply.wanted;
                info.userData = reply.userData;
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

// ---- random access ----

bool Reader::accessProperty(PropertyInfo& info)
{
    const Reply reply = property(stringFromId(info.name), stringFromId(info.interpretation), info);
    info.wanted = reply.wanted;
    info.userData = reply.userData;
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
    const Reply reply = component(stringFromId(info.name), info);
    info.wanted = reply.wanted;
    info.userData = reply.userData;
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
    const Reply reply = object(stringFromId(info.name), stringFromId(info.protocolName), info.protocolVersion, info);
    info.wanted = reply.wanted;
    info.userData = reply.userData;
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

// ---- source primitives ----

bool Reader::read(void* buffer, size_t n)
{
    if (m_data)
    {
        const size_t available = std::min(n, m_size - m_position);
        std::memcpy(buffer, m_data + m_position, available);
        m_position += available;
        if (available == n) return true;
        failShortRead();
        return false;
    }
    if (m_stream)
    {
        m_stream->read(static_cast<char*>(buffer), std::streamsize(n));
        if (!m_stream->fail() && !m_stream->bad()) return true;
        std::memset(buffer, 0, n);
        failShortRead();
        return false;
    }
    if (m_gz)
    {
        auto* bytes = static_cast<char*>(buffer);
        for (size_t done = 0; done < n;)
        {
            const int got = gzread(gz(m_gz), bytes + done, unsigned(std::min(n - done, GZ_MAX_READ)));
            if (got < 1)
            {
                std::memset(buffer, 0, n);
                failShortRead();
                return false;
            }
            done += size_t(got);
        }
        return true;
    }
    failShortRead();
    return false;
}

void Reader::failShortRead()
{
    if (m_data)
        fail("in memory read fail - too many bytes requested");
    else if (m_stream)
    {
        std::fprintf(stderr, "ERROR: Qel::Reader: Failed to read qel file: '%s': \n", m_fileName.c_str());
        fail("stream fail");
    }
    else if (m_gz)
    {
        int code;
        const char* message = gzerror(gz(m_gz), &code);
        std::fprintf(stderr, "ERROR: Qel::Reader: Failed to read qel file: %s\n",
                     code == Z_OK ? "unexpected end of file" : message);
        fail("gzread fail");
    }
    else
        fail("no open source");
}

bool Reader::get(char& c)
{
    if (m_data)
    {
        if (m_position >= m_size)
        {
            c = 0;
            return false;
        }
        c = m_data[m_position++];
        return true;
    }
    if (m_stream)
    {
        const int got = m_stream->get();
        if (got == std::char_traits<char>::eof()) return false;
        c = char(got);
        return true;
    }
    if (m_gz)
    {
        m_lastGet = gzgetc(gz(m_gz));
        if (m_lastGet == -1) return false;
        c = char(m_lastGet);
        return true;
    }
    return false;
}

bool Reader::notEOF()
{
    if (m_data) return m_position < m_size;
    if (m_stream) return !m_stream->fail() && !m_stream->bad();
    return m_gz && m_lastGet != -1;
}

std::int64_t Reader::tell()
{
    if (m_data) return std::int64_t(m_position);
    if (m_stream) return std::int64_t(std::streamoff(m_stream->tellg()));
    if (m_gz) return std::int64_t(gztell(gz(m_gz)));
    return -1;
}

void Reader::seekTo(std::int64_t position)
{
    if (m_data)
        m_position = size_t(std::min<std::uint64_t>(std::uint64_t(std::max<std::int64_t>(position, 0)), m_size));
    else if (m_stream)
    {
        m_stream->clear();
        m_stream->seekg(position);
    }
    else if (m_gz)
        gzseek(gz(m_gz), z_off_t(position), SEEK_SET);
}

void Reader::seekForward(std::uint64_t n)
{
    if (m_data)
        m_position = size_t(std::min<std::uint64_t>(m_position + n, m_size));
    else if (m_stream)
    {
        if (!m_stream->seekg(std::streamoff(n), std::ios::cur)) fail("stream fail");
    }
    else if (m_gz)
    {
        if (m_gzDirect)
            gzseek(gz(m_gz), z_off_t(n), SEEK_CUR);
        else
            skipCompressed(n);
    }
}

// Skipping compressed data costs the same inflating as zlib's own forward seek,
// and finds a file that ends early.
bool Reader::skipCompressed(std::uint64_t n)
{
    std::vector<char> scratch(size_t(std::min<std::uint64_t>(n, GZ_BUFFER_SIZE)));
    while (n > 0)
    {
        const size_t chunk = size_t(std::min<std::uint64_t>(n, scratch.size()));
        if (!read(scratch.data(), chunk)) return false;
        n -= chunk;
    }
    return true;
}

} // namespace Qel
