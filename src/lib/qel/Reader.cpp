#include "Qel/Reader.h"

#include "ByteSource.h"
#include "QELParse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace Qel {

namespace {

// Full names may take this many bytes per source byte, plus a fixed allowance.
constexpr std::uint64_t NAME_BYTES_PER_SOURCE_BYTE = 8;
constexpr std::uint64_t NAME_ALLOWANCE = 1 << 20;

std::uint64_t nameBudgetFor(std::uint64_t sourceBytes)
{
    std::uint64_t bytes, budget;
    if (__builtin_mul_overflow(sourceBytes, NAME_BYTES_PER_SOURCE_BYTE, &bytes)
        || __builtin_add_overflow(bytes, NAME_ALLOWANCE, &budget))
        return UINT64_MAX;
    return budget;
}

} // namespace

Reader::Reader(unsigned mode) : m_mode(mode) {}

Reader::~Reader() { close(); }

void Reader::close()
{
    m_source.reset();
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
    m_swapped = false;
    m_line = m_char = 0;
    m_header = Header();
    m_sourceLimit = UINT64_MAX;
    m_nameBytes = 0;
}

void Reader::fail(const std::string& why)
{
    m_failed = true;
    m_why = why;
}

bool Reader::finish(bool ok) { return ok && !m_failed; }

// ---- opening ----

void Reader::useSource(std::unique_ptr<ByteSource> source)
{
    m_source = std::move(source);
    m_sourceLimit = m_source->limit();
}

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
    std::unique_ptr<GzipSource> gzip = GzipSource::open(path);
    if (!gzip) return open((std::string(path) + ".gz").c_str());
    useSource(std::move(gzip));
    readMagicNumber();
    if (m_header.magic != QEL_TEXT_MAGIC && m_header.magic != QEL_TEXT_MAGIC_SWAPPED)
        return finish(readBinaryQEL());

    // Text is parsed from the raw bytes of the file.
    m_source.reset();
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!file->good())
    {
        fail("stream failed to open");
        return false;
    }
    useSource(std::make_unique<StreamSource>(std::move(file), m_fileName));
    return readFromStream(TEXTONLY);
}

bool Reader::open(const void* data, size_t size, const char* name)
{
    close();
    if (size == 0 || !data) return false;
    m_fileName = name ? name : "";
    if (m_mode & TEXTONLY)
    {
        useSource(std::make_unique<StreamSource>(StreamSource::overMemory(data, size), m_fileName));
        return readFromStream(TEXTONLY);
    }
    useSource(std::make_unique<MemorySource>(data, size));
    readMagicNumber();
    if (m_header.magic == QEL_MAGIC || m_header.magic == QEL_MAGIC_SWAPPED) return finish(readBinaryQEL());
    return false;
}

bool Reader::open(std::istream& stream, const char* name, unsigned mode)
{
    close();
    m_fileName = name ? name : "";
    useSource(std::make_unique<StreamSource>(stream, m_fileName));
    return readFromStream(mode);
}

bool Reader::readFromStream(unsigned mode)
{
    std::istream& in = *m_source->stream();
    if (!((m_mode | mode) & TEXTONLY))
    {
        const std::istream::pos_type start = in.tellg();
        char magic[4] = {};
        in.read(magic, sizeof magic);
        std::memcpy(&m_header.magic, magic, sizeof magic);
        if (in.gcount() == 4 && (m_header.magic == QEL_MAGIC || m_header.magic == QEL_MAGIC_SWAPPED))
            return finish(readBinaryQEL());
        in.clear();
        in.seekg(start == std::istream::pos_type(-1) ? std::istream::pos_type(0) : start);
    }
    return readTextQEL();
}

bool Reader::readTextQEL()
{
    m_header.magic = QEL_TEXT_MAGIC;
    std::istream* in = m_source ? m_source->stream() : nullptr;
    if (!in || !QELParse(*this, *in))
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
    const std::uint64_t allowance = nameAllowance();
    if (m_nameBytes > allowance || length > allowance - m_nameBytes)
    {
        fail("malformed file, names too long");
        return false;
    }
    m_nameBytes += length;
    fullName.reserve(length);
    if (!prefix.empty()) fullName.append(prefix).append(1, '.');
    fullName.append(name);
    return true;
}

std::uint64_t Reader::nameAllowance()
{
    if (m_source && m_source->holdsLimit()) return nameBudgetFor(m_sourceLimit);
    return nameBudgetFor(std::uint64_t(std::max<std::int64_t>(tell(), 0)));
}

// ---- source primitives ----

bool Reader::read(void* buffer, size_t n)
{
    if (m_source && m_source->read(buffer, n)) return true;
    failShortRead();
    return false;
}

void Reader::failShortRead() { fail(m_source ? m_source->reportShortRead() : "no open source"); }

bool Reader::get(char& c) { return m_source && m_source->get(c); }

bool Reader::notEOF() { return m_source && m_source->notEOF(); }

std::int64_t Reader::tell() { return m_source ? m_source->tell() : -1; }

void Reader::seekTo(std::int64_t position)
{
    if (m_source) m_source->seekTo(position);
}

void Reader::seekForward(std::uint64_t n)
{
    if (m_source && !m_source->skip(n)) fail(m_source->reportFailedSkip());
}

} // namespace Qel
