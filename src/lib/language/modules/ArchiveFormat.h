#ifndef QZ_MODULES_ARCHIVEFORMAT_H
#define QZ_MODULES_ARCHIVEFORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qz {
namespace Archive {

// The compiled-module archive (.qzc): a 16-byte header, the sorted name
// table, the required modules, three passes of declaration units, the
// derived types and the objects. Integers are little-endian whatever the
// machine; value payloads are the raw bytes of the value, which this build
// only produces on little-endian machines.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "archived values are little-endian bytes");

constexpr uint32_t magicNumber() { return 0xA2B10E1Fu; }
constexpr uint32_t fileVersionNumber() { return 1; }
// Header word 3, which no reader interprets.
constexpr uint32_t headerWordSize() { return 32; }

enum OpCode : uint8_t
{
    OpModule = 1,
    OpClass = 2,
    OpVariant = 3,
    OpVariantTag = 4,
    OpNamespace = 5,
    OpStackVariable = 6,
    OpGlobalVariable = 7,
    OpMemberVariable = 8,
    OpFunction = 9,
    OpMemberFunction = 10,
    OpAlias = 11,
    OpSymbolicConstant = 12,
    OpChildren = 13,
    OpScope = 16,
    OpNoChildren = 17,
    OpNone = 18,
    OpExactCall = 20,
    OpCall = 21,
    OpPartialCall = 22,
    OpMethodCall = 23,
    OpGlobalReference = 24,
    OpGlobalValue = 25,
    OpStackReference = 26,
    OpStackValue = 27,
    OpMemberReference = 28,
    OpMemberValue = 29,
    OpConstant = 30,
    OpSourceName = 31,
    OpSourceLine = 32,
    OpSourceChar = 33,
    OpNoOp = 34,
};

// Appends the archive's primitive encodings to a byte buffer.
class ByteSink
{
  public:
    void u8(uint8_t value) { m_bytes.push_back(char(value)); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void u64(uint64_t value);
    void bytes(const void* data, size_t n) { m_bytes.append(static_cast<const char*>(data), n); }
    // The text and its zero byte.
    void text(const char* text, size_t n);

    const std::string& str() const { return m_bytes; }

  private:
    std::string m_bytes;
};

// Reads the primitive encodings from untrusted bytes: every read is checked
// against the bytes left and throws ArchiveReadFailureException past the end.
class ByteSource
{
  public:
    ByteSource(const char* data, size_t size) : m_data(data), m_size(size), m_at(0) {}

    uint8_t u8();
    // The next byte, left unread.
    uint8_t peek() const;
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    void bytes(void* out, size_t n);
    // The bytes up to the next zero byte, which must lie within the input.
    std::string text();
    // A count of items that take at least `minimumItemBytes` each: refused
    // when the bytes left cannot hold that many.
    uint64_t count(uint64_t value, size_t minimumItemBytes) const;

    size_t left() const { return m_size - m_at; }
    size_t offset() const { return m_at; }

  private:
    const unsigned char* need(size_t n);

    const char* m_data;
    size_t m_size;
    size_t m_at;
};

} // namespace Archive
} // namespace Qz

#endif
