#include "Qel/Writer.h"

#include "ByteSink.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace Qel {

namespace {

std::string dimensionText(const Dimensions& d)
{
    return std::to_string(d.xsize) + "x" + std::to_string(d.ysize) + "x" + std::to_string(d.zsize) + "x"
        + std::to_string(d.wsize);
}

} // namespace

Writer::Writer() = default;

Writer::Writer(std::ostream& stream) : m_sink(std::make_unique<StreamSink>(stream)) {}

Writer::~Writer() { close(); }

void Writer::init(std::ostream* stream)
{
    if (stream)
        m_sink = std::make_unique<StreamSink>(*stream);
    else
        m_sink.reset();
}

bool Writer::open(const char* path, FileType type)
{
    const std::string name = path ? path : "";
    if (m_sink && (!m_sink->borrowed() || !name.empty())) return false;
    m_fileName = name;
    m_type = type;
    if (type != BINARYQEL && type != COMPRESSEDQEL && type != TEXTQEL)
    {
        m_error = true;
        return false;
    }
    if (m_sink)
    {
        // The caller's stream: gzip output needs a path.
        m_error = type == COMPRESSEDQEL;
        return !m_error;
    }
    if (type == COMPRESSEDQEL)
    {
        GzipFile file(name.c_str(), "wb");
        if (file) m_sink = std::make_unique<GzipSink>(std::move(file));
    }
    else
    {
        auto file = std::make_unique<std::ofstream>(
            name, type == TEXTQEL ? std::ios::out : std::ios::out | std::ios::binary);
        if (file->is_open()) m_sink = std::make_unique<StreamSink>(std::move(file));
    }
    m_error = !m_sink;
    return !m_error;
}

bool Writer::open(std::ostream& stream, FileType type)
{
    if (m_sink && !m_sink->borrowed()) close();
    m_sink = std::make_unique<StreamSink>(stream);
    return open("", type);
}

void Writer::close()
{
    if (m_beginDataCalled && !m_endDataCalled)
    {
        std::printf("WARNING: Qel::Writer::close() -- you forgot to call endData()\n");
        std::fflush(stdout);
        endData();
    }
    if (m_sink && !m_sink->close()) m_error = true;
    m_sink.reset();
}

// ---- strings ----

void Writer::enterString(const std::string& s)
{
    if (m_tableFinished)
        throw std::runtime_error("Qel::Writer::intern(): Unable to intern strings after string table is finished");
    m_stringMap.emplace(s, -1);
}

void Writer::intern(const char* s) { intern(std::string(s ? s : "")); }
void Writer::intern(const std::string& s) { enterString(s); }

unsigned Writer::lookup(const char* s) const { return lookup(std::string(s ? s : "")); }

unsigned Writer::lookup(const std::string& s) const
{
    if (!m_tableFinished) return 0xFFFFFFFF;
    const auto found = m_stringMap.find(s);
    return found == m_stringMap.end() ? 0xFFFFFFFF : unsigned(found->second);
}

const std::string& Writer::lookup(unsigned index) const
{
    static const std::string bad = "*bad-lookup*";
    return m_tableFinished && index < m_names.size() ? m_names[index] : bad;
}

unsigned Writer::appendName(const char* s)
{
    m_names.emplace_back(s ? s : "");
    return unsigned(m_names.size() - 1);
}

void Writer::constructStringTable(const std::string* orderedStrings, size_t count)
{
    if (!orderedStrings && count > 0)
        throw std::runtime_error(
            "Qel::Writer::constructStringTable(): ordered string list length non-zero but string list was null");
    for (const std::string& name : m_names)
        enterString(name);
    for (size_t i = 0; i < count; ++i)
        enterString(orderedStrings[i]);
    for (size_t i = 0; i < count; ++i)
    {
        std::int64_t& index = m_stringMap[orderedStrings[i]];
        if (index != -1)
            throw std::runtime_error(
                "Qel::Writer::constructStringTable(): duplicate string present in ordered string list");
        index = std::int64_t(i);
    }
    std::int64_t next = std::int64_t(count);
    for (auto& entry : m_stringMap)
        if (entry.second == -1) entry.second = next++;

    auto indexOf = [this](std::uint32_t position) { return std::uint32_t(m_stringMap.at(m_names[position])); };
    for (ObjectHeader& o : m_objects)
    {
        o.name = indexOf(o.name);
        o.protocolName = indexOf(o.protocolName);
    }
    for (ComponentHeader& c : m_components)
    {
        c.name = indexOf(c.name);
        c.interpretation = indexOf(c.interpretation);
    }
    for (PropertyHeader& p : m_properties)
    {
        p.name = indexOf(p.name);
        p.interpretation = indexOf(p.interpretation);
    }
    m_names.assign(m_stringMap.size(), std::string());
    for (const auto& entry : m_stringMap)
        m_names[size_t(entry.second)] = entry.first;
    m_tableFinished = true;
}

// ---- declarations ----

void Writer::checkDeclarationPhase(const char* operation) const
{
    if (m_beginDataCalled)
        throw std::runtime_error(std::string("ERROR: Qel::Writer::") + operation
                                 + "() -- declarations must come before beginData()");
}

void Writer::beginObject(const char* name, const char* protocol, unsigned protocolVersion)
{
    checkDeclarationPhase("beginObject");
    if (m_objectOpen) throw std::runtime_error("ERROR: Qel::Writer::beginObject() -- you forgot to call endObject()");
    if (m_componentOpen)
        throw std::runtime_error("ERROR: Qel::Writer::beginObject() -- beginComponent() still active");
    ObjectHeader record;
    record.name = appendName(name);
    record.protocolName = appendName(protocol);
    record.protocolVersion = protocolVersion;
    m_objects.push_back(record);
    m_objectOpen = true;
}

void Writer::endObject() { m_objectOpen = false; }

void Writer::beginComponent(const char* name, unsigned flags) { beginComponent(name, nullptr, flags); }

void Writer::beginComponent(const char* name, const char* interpretation, unsigned flags)
{
    checkDeclarationPhase("beginComponent");
    if (!m_objectOpen)
        throw std::runtime_error("ERROR: Qel::Writer::beginComponent() -- you forgot to call beginObject()");
    const std::string componentName = name ? name : "";
    if (componentName.find('.') != std::string::npos)
        throw std::runtime_error("ERROR: Qel::Writer::beginComponent() -- illegal character '.' in component name");
    m_componentStack.push_back(componentName);
    ComponentHeader record;
    record.name = appendName(name);
    record.interpretation = appendName(interpretation);
    record.flags = flags;
    record.childLevel = std::uint32_t(m_componentStack.size() - 1);
    ++m_objects.back().numComponents;
    m_components.push_back(record);
    m_componentOpen = true;
}

void Writer::endComponent()
{
    m_componentOpen = false;
    if (!m_componentStack.empty()) m_componentStack.pop_back();
}

void Writer::property(const char* name, DataType type, size_t numElements, const Dimensions& dims,
                      const char* interpretation)
{
    checkDeclarationPhase("property");
    if (!m_objectOpen || !m_componentOpen)
        throw std::runtime_error("ERROR: Qel::Writer::property() -- no active component or object");
    std::uint64_t bytes;
    if (!isKnownType(type)) throw std::runtime_error("ERROR: Qel::Writer::property() -- unknown data type");
    if (numElements > UINT32_MAX || !dataSizeOf(type, std::uint32_t(numElements), dims, bytes))
        throw std::runtime_error("ERROR: Qel::Writer::property() -- property too large");
    PropertyHeader record;
    record.name = appendName(name);
    record.interpretation = appendName(interpretation);
    record.size = std::uint32_t(numElements);
    record.type = type;
    record.dims = dims;
    ++m_components.back().numProperties;
    m_properties.push_back(record);
    m_paths.push_back(PropertyPath{m_objects.size() - 1, name ? name : "", m_componentStack});
}

// ---- data ----

void Writer::beginData() { beginData(nullptr, 0); }

void Writer::beginData(const std::string* orderedStrings, size_t count)
{
    if (!hasOutput()) throw std::runtime_error("ERROR: Qel::Writer::beginData() -- no open output");
    m_nextProperty = 0;
    constructStringTable(orderedStrings, count);
    if (m_type == TEXTQEL)
        writeFormatted("QELa (%u)\n\n", QEL_VERSION);
    else
        writeHead();
    m_beginDataCalled = true;
}

void Writer::writeHead()
{
    std::vector<std::uint32_t> words = {QEL_MAGIC, std::uint32_t(m_names.size()), std::uint32_t(m_objects.size()),
                                        QEL_VERSION, 0};
    write(words.data(), words.size() * sizeof(std::uint32_t));
    for (const std::string& s : m_names)
        write(s);
    words.clear();
    for (const ObjectHeader& o : m_objects)
        words.insert(words.end(), {o.name, o.protocolName, o.protocolVersion, o.numComponents, 0});
    for (const ComponentHeader& c : m_components)
        words.insert(words.end(), {c.name, c.numProperties, c.flags, c.interpretation, c.childLevel});
    for (const PropertyHeader& p : m_properties)
        words.insert(words.end(), {p.name, p.size, std::uint32_t(p.type), p.dims.xsize, p.dims.ysize, p.dims.zsize,
                                   p.dims.wsize, p.interpretation});
    write(words.data(), words.size() * sizeof(std::uint32_t));
    flush();
}

bool Writer::propertySanityCheck(const char* name, unsigned numElements, const Dimensions& dims)
{
    const PropertyHeader& declared = m_properties[m_nextProperty - 1];
    const std::string& declaredName = lookup(declared.name);
    if (name && declaredName != name)
        std::fprintf(stderr, "ERROR: Qel::Writer: propertyData expected '%s' but got data for '%s' instead.\n",
                     declaredName.c_str(), name);
    else if (numElements != 0 && numElements != declared.size)
        std::fprintf(stderr,
                     "ERROR: Qel::Writer: propertyData expected data of size %u but got data of size %u instead "
                     "while writing property '%s'\n",
                     declared.size, numElements, declaredName.c_str());
    else if (dims.xsize != 0
             && (dims.xsize != declared.dims.xsize || dims.ysize != declared.dims.ysize
                 || dims.zsize != declared.dims.zsize || dims.wsize != declared.dims.wsize))
        std::fprintf(stderr,
                     "ERROR: Qel::Writer: propertyData expected data of dimension %s but got data of dimension %s "
                     "instead while writing property '%s'\n",
                     dimensionText(declared.dims).c_str(), dimensionText(dims).c_str(), declaredName.c_str());
    else
        return true;
    m_error = true;
    return false;
}

void Writer::propertyDataRaw(const void* data, const char* name, unsigned numElements, const Dimensions& dims)
{
    if (!m_beginDataCalled) beginData();
    if (m_nextProperty >= m_properties.size())
        throw std::runtime_error("ERROR: Qel::Writer::propertyDataRaw() -- more data than declared properties");
    const size_t index = m_nextProperty++;
    if (!propertySanityCheck(name, numElements, dims)) return;
    const PropertyHeader& property = m_properties[index];
    std::uint64_t bytes = 0;
    dataSizeOf(property.type, property.size, property.dims, bytes);
    if (!data && bytes)
        throw std::runtime_error("ERROR: Qel::Writer::propertyDataRaw() -- no data for property '"
                                 + lookup(property.name) + "'");
    if (m_type == TEXTQEL)
        writeTextProperty(property, m_paths[index], data);
    else if (bytes)
        write(data, size_t(bytes));
}

void Writer::endData()
{
    if (m_endDataCalled) return;
    if (m_type == TEXTQEL && m_lastPath)
    {
        closeComponents(m_lastPath->componentStack, 0);
        writeText("}\n");
    }
    m_endDataCalled = true;
    flush();
}

// ---- output ----

void Writer::writeFormatted(const char* format, ...)
{
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length > 0) write(buffer, std::min(size_t(length), sizeof buffer - 1));
}

void Writer::writeIndent(size_t n) { writeText(std::string(n, ' ')); }

void Writer::writeText(const std::string& s) { write(s.data(), s.size()); }

void Writer::write(const std::string& s) { write(s.c_str(), s.size() + 1); }

void Writer::write(const void* bytes, size_t n)
{
    if (!m_sink || !m_sink->write(bytes, n)) m_error = true;
}

void Writer::flush()
{
    if (m_sink && !m_sink->flush()) m_error = true;
}

} // namespace Qel
