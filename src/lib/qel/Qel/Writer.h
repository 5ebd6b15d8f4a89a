#ifndef QEL_WRITER_H
#define QEL_WRITER_H

// Writes a typed-property file in plain binary, gzip-compressed binary or text
// form: declare every object, component and property, then hand over the data
// of each property in declaration order. Protocol misuse throws std::runtime_error.

#include "Qel/Format.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Qel {

class ByteSink;

class Writer
{
  public:
    enum FileType
    {
        BINARYQEL = 0,
        COMPRESSEDQEL = 1,
        TEXTQEL = 2
    };

    // Where a property sits, for the text form.
    struct PropertyPath
    {
        size_t objectIndex = 0;
        std::string propertyName;
        std::vector<std::string> componentStack;
    };

    Writer();
    explicit Writer(std::ostream& stream);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    void init(std::ostream* stream);
    bool open(const char* path, FileType type);
    bool open(std::ostream& stream, FileType type);
    void close();
    // The error flag: a failed open, a failed data check or a failed write.
    bool failed() const { return m_error; }

    void intern(const char* s);
    void intern(const std::string& s);
    unsigned lookup(const char* s) const;
    unsigned lookup(const std::string& s) const;
    const std::string& lookup(unsigned index) const;

    void beginObject(const char* name, const char* protocol, unsigned protocolVersion);
    void endObject();
    void beginComponent(const char* name, unsigned flags);
    void beginComponent(const char* name, const char* interpretation, unsigned flags);
    void endComponent();
    void property(const char* name, DataType type, size_t numElements, const Dimensions& dims,
                  const char* interpretation = nullptr);

    void beginData();
    void beginData(const std::string* orderedStrings, size_t count);
    void propertyDataRaw(const void* data, const char* name = nullptr, unsigned numElements = 0,
                         const Dimensions& dims = Dimensions());
    void endData();

    // Output helpers.
    void writeHead();
    void writeFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void writeIndent(size_t n);
    void writeText(const std::string& s);
    void write(const std::string& s);
    void write(const void* bytes, size_t n);
    void flush();
    void writeQuotedString(const std::string& s);
    void writeMaybeQuotedString(const std::string& s);
    bool propertySanityCheck(const char* name, unsigned numElements, const Dimensions& dims);
    void constructStringTable(const std::string* orderedStrings, size_t count);

  private:
    bool hasOutput() const { return m_sink != nullptr; }
    void checkDeclarationPhase(const char* operation) const;
    void enterString(const std::string& s);
    unsigned appendName(const char* s);
    void writeTextProperty(const PropertyHeader& property, const PropertyPath& path, const void* data);
    void writeTextValues(const PropertyHeader& property, const void* data);
    void openComponents(const std::vector<std::string>& stack, size_t from);
    void closeComponents(const std::vector<std::string>& stack, size_t downTo);
    void writeObjectLine(size_t objectIndex);

    std::unique_ptr<ByteSink> m_sink;
    std::string m_fileName;
    FileType m_type = BINARYQEL;

    bool m_error = false;
    bool m_tableFinished = false;
    bool m_endDataCalled = false;
    bool m_beginDataCalled = false;
    bool m_objectOpen = false;
    bool m_componentOpen = false;

    std::vector<ObjectHeader> m_objects;
    std::vector<ComponentHeader> m_components;
    std::vector<PropertyHeader> m_properties;
    // Declared names until the table is built, then the string table.
    std::vector<std::string> m_names;
    std::map<std::string, std::int64_t> m_stringMap;
    std::vector<std::string> m_componentStack;
    std::vector<PropertyPath> m_paths;
    size_t m_nextProperty = 0;
    // The path of the last property written in the text form, if any.
    const PropertyPath* m_lastPath = nullptr;
};

} // namespace Qel

#endif
