#ifndef QEL_READER_H
#define QEL_READER_H

// Reads a typed-property file (binary, gzip-compressed or text) and reports
// what it finds through virtual callbacks. Derive and override the callbacks.

#include "Qel/Format.h"

#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qel {

class ByteSource;

class Reader
{
  public:
    enum Mode : unsigned
    {
        NONE = 0,
        HEADERONLY = 1,
        RANDOMACCESS = 2,
        BINARYONLY = 4,
        TEXTONLY = 8
    };

    struct Reply
    {
        Reply(bool wanted = true, void* userData = nullptr) : wanted(wanted), userData(userData) {}
        bool wanted;
        void* userData;
    };

    struct ObjectInfo : ObjectHeader
    {
        void* userData = nullptr;
        std::uint32_t firstComponent = 0;
        bool wanted = false;
    };

    struct ComponentInfo : ComponentHeader
    {
        void* userData = nullptr;
        ObjectInfo* object = nullptr;
        std::string fullName;
        ComponentInfo* parent = nullptr;
        std::uint32_t firstProperty = 0;
        bool wanted = false;
    };

    struct PropertyInfo : PropertyHeader
    {
        void* userData = nullptr;
        // Position of the data in the uncompressed source; -1 until reached.
        std::int64_t dataOffset = -1;
        std::string fullName;
        ComponentInfo* component = nullptr;
        bool wanted = false;
    };

    // Deques keep the object, component and parent links valid as they grow.
    using Objects = std::deque<ObjectInfo>;
    using Components = std::deque<ComponentInfo>;
    using Properties = std::deque<PropertyInfo>;
    using StringTable = std::vector<std::string>;

    explicit Reader(unsigned mode = NONE);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    virtual ~Reader();

    // Every open starts from a closed reader and returns false with why() set on failure.
    virtual bool open(const void* data, size_t size, const char* name = "");
    virtual bool open(const char* path);
    virtual bool open(std::istream& stream, const char* name = "", unsigned mode = NONE);

    virtual void header(const Header&);
    virtual void descriptionComplete();
    virtual Reply object(const std::string& name, const std::string& protocol,
                         unsigned protocolVersion, const ObjectInfo&);
    virtual Reply component(const std::string& name, const std::string& interpretation,
                            const ComponentInfo&);
    virtual Reply property(const std::string& name, const std::string& interpretation,
                           const PropertyInfo&);
    virtual Reply component(const std::string& name, const ComponentInfo&);
    virtual Reply property(const std::string& name, const PropertyInfo&);
    virtual void* data(const PropertyInfo&, size_t bytes);
    virtual void dataRead(const PropertyInfo&);
    virtual void parseError(const char* message);
    virtual void parseWarning(const char* message);
    virtual bool readProperty(PropertyInfo&);

    void close();
    void fail(const std::string& why);
    bool failed() const { return m_failed; }
    const std::string& why() const { return m_why; }
    bool isSwapped() const { return m_swapped; }
    const std::string& fileName() const { return m_fileName; }
    const Header& fileHeader() const { return m_header; }

    const std::string& stringFromId(unsigned index);
    unsigned idFromString(const std::string&);
    const StringTable& stringTable() const { return m_strings; }
    Objects& objects() { return m_objects; }
    Components& components() { return m_components; }
    Properties& properties() { return m_properties; }

    // Random access after an open with RANDOMACCESS; false when a read failed.
    bool accessObject(ObjectInfo&);
    bool accessComponent(ComponentInfo&);
    bool accessProperty(PropertyInfo&);

    // Source primitives.
    bool read(void* buffer, size_t n);
    bool get(char& c);
    bool notEOF();
    std::int64_t tell();
    void seekTo(std::int64_t position);
    void seekForward(std::uint64_t n);
    void readMagicNumber();

    // The steps of a binary read.
    bool readHeader();
    bool readStringTable();
    bool readObjects();
    bool readComponents();
    bool readProperties();
    bool readBinaryQEL();
    bool readTextQEL();

    // What the text parser calls while it builds the description.
    void beginHeader(unsigned version);
    unsigned internString(const std::string&);
    void beginObject(unsigned name, unsigned protocol, unsigned protocolVersion);
    // beginComponent and beginProperty return false (with why()) when full names outgrow the source.
    bool beginComponent(unsigned name, unsigned interpretation);
    void endComponent();
    bool beginProperty(unsigned name, unsigned interpretation, const TypeSpec& spec);
    template <typename T> void addToPropertyBuffer(T value)
    {
        const auto* bytes = reinterpret_cast<const char*>(&value);
        m_valueBuffer.insert(m_valueBuffer.end(), bytes, bytes + sizeof value);
    }
    // False (with a parse error) when the filled property would not fit in memory.
    bool fillToSize(std::uint32_t n);
    void endProperty();
    void endFile();
    std::uint64_t numAtomicValuesInBuffer() const;
    std::uint64_t numElementsInBuffer() const;
    const TypeSpec& currentTypeSpec() const { return m_typeSpec; }
    unsigned& line() { return m_line; }
    unsigned& character() { return m_char; }

  private:
    // Records a callback's reply on the object, component or property it answers.
    template <typename Info> static void takeReply(Info& info, const Reply& reply)
    {
        info.wanted = reply.wanted;
        info.userData = reply.userData;
    }

    void printParseMessage(const char* prefix, const char* message) const;
    bool readWords(std::uint32_t* words, size_t count);
    bool validStringIndex(std::uint32_t index);
    bool checkCount(std::uint64_t count, std::uint64_t recordSize, const char* what);
    bool appendFullName(std::string& fullName, const std::string& prefix, const std::string& name);
    // Takes `source` as the source and bounds what it may hold and name.
    void useSource(std::unique_ptr<ByteSource> source);
    std::uint64_t remaining();
    // What full names may take in all: in proportion to the bytes the source
    // holds, or, when it cannot say, to the bytes read so far.
    std::uint64_t nameAllowance();
    // Reads a property's data when the source cannot vouch that they exist:
    // the buffer is asked for only once they have arrived.
    bool readUnvouched(PropertyInfo& info, std::uint64_t bytes);
    // Fails as a read past the end of the source does.
    void failShortRead();
    bool readFromStream(unsigned mode);
    bool finish(bool ok);

    unsigned m_mode;
    Header m_header;
    bool m_swapped = false;
    bool m_failed = false;
    std::string m_why;
    std::string m_fileName;

    std::unique_ptr<ByteSource> m_source;
    // Upper bound of the uncompressed bytes the source can hold.
    std::uint64_t m_sourceLimit = UINT64_MAX;
    // Bytes that full names take so far.
    std::uint64_t m_nameBytes = 0;

    Objects m_objects;
    Components m_components;
    Properties m_properties;
    StringTable m_strings;

    // Text parsing state.
    std::unordered_map<std::string, unsigned> m_stringMap;
    std::vector<std::string> m_componentStack;
    std::vector<char> m_valueBuffer;
    TypeSpec m_typeSpec;
    unsigned m_line = 0;
    unsigned m_char = 0;
};

} // namespace Qel

#endif
