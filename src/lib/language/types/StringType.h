#ifndef QZ_TYPES_STRINGTYPE_H
#define QZ_TYPES_STRINGTYPE_H

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "exec/Collector.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Qz {

class DynamicArray;
class Name;
class Thread;

// The language's immutable UTF-8 texts, counted in characters. Its load()
// declares the conversions to and from the other value types, "+", the
// comparisons, print and the member functions size, substr, "[]", split,
// join, hash, contains and replace. Native code makes texts with allocate.
class StringType : public Class
{
  public:
    using Text = std::basic_string<char, std::char_traits<char>, GCAllocator<char>>;

    // A string object: its text is a private pointer-free copy, never null.
    class String : public ClassInstance
    {
      public:
        explicit String(const Class* instanceClass);

        // A fresh copy of the text; of at most n bytes of it.
        void set(const char* text);
        void setn(const char* text, size_t n);
        // Byte-wise; NilArgumentException for a null argument.
        bool operator==(const char* other) const;
        bool operator!=(const char* other) const { return !(*this == other); }
        bool operator==(const String& other) const { return *this == other.text; }
        bool operator!=(const String& other) const { return !(*this == other.text); }
        // strcmp(other, text).
        int compare(const char* other) const;
        int numChars() const;
        // The language's hash computed in 64 bits.
        uint64_t hash() const;

        const char* text;
    };

    StringType(Context* context, const char* name);

    String* allocate(const char* text) const;
    String* allocate(const std::string& text) const;
    String* allocate(const Text& text) const;
    String* allocate(const Name& name) const;
    // A new "string[]" holding a string object for each text.
    DynamicArray* newArray(const std::vector<std::string>& texts) const;

    void load() override;
    // Archived as the text and a zero byte.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    void deserialize(Archive::Reader& reader, void* valuePointer) const override;
    void reconstitute(Archive::Reader& reader, Object* object) const override;
    Object* newObject() const override;
    size_t objectSize() const override;
    void deleteObject(Object* object) const override;
    using Type::outputValue;
    // nil, or the quoted text.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    void constructInstance(void* storage) const override;
    void copyInstance(void* from, void* to) const override;
    // String objects hold their text pointer: never pointer-free.
    void freeze() override;

    // The string type of the thread's language context.
    static const StringType* of(Thread& thread);

    // The text between two quote characters: NUL as "^@", the control bytes
    // escaped ("\n", "\u001b"), the quote character after a backslash, every
    // other byte as it is.
    static void outputQuotedString(std::ostream& out, const Text& text, char quote);
    // A code point in UTF-8; utf8::invalid_code_point for a value that is no
    // code point.
    static Text encodeCodePoint(int32_t codePoint);
    // A code point in UTF-8, quoted as above; utf8::invalid_code_point for a
    // value that is no code point (nothing is written then).
    static void outputQuotedCodePoint(std::ostream& out, int32_t codePoint, char quote);
};

} // namespace Qz

#endif
