/*
 * Creates the language's string objects in collected memory, and prints, archives and restores
 * them. The allocate overloads lead to one path: newObject builds an object with an empty text,
 * then set points it at a private copy. A text is not edited in place; set and setn swap the
 * pointer for a new copy. The objects are scanned by the collector while their character data is
 * not, which freeze and copyText have to keep in step. Code that has just a thread reaches the
 * shared type through of.
 */
#include "types/StringType.h"

#include "compiler/QzLangContext.h"
#include "core/Name.h"
#include "exec/Exception.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"
#include "exec/GarbageCollector.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "types/DynamicArray.h"
#include "types/Utf8Text.h"

#include <utf8.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <ostream>

namespace Qz {

namespace {

// A pointer-free copy of n bytes of the text, NUL-terminated.
const char* copyText(const char* text, size_t n)
{
    // Atomic memory is not scanned for pointers, which suits plain characters; the extra byte is
    // for the NUL.
    auto* copy = static_cast<char*>(GarbageCollector::allocateAtomic(n + 1));
    if (!copy) throw AllocationFailureException(nullptr);
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

const char* checked(const char* text)
{
    if (!text) throw NilArgumentException(nullptr);
    return text;
}

} // namespace

// Starting with a literal keeps the text non-null without a second allocation.
StringType::String::String(const Class* instanceClass) : ClassInstance(instanceClass), text("") {}

// The copy is complete before the pointer changes, so source may be this string's own text, and a
// failed allocation leaves the old text.
void StringType::String::set(const char* source) { text = copyText(source, std::strlen(source)); }

// strnlen stops at a NUL or after n bytes, so source needs no terminator within n: "hello" with 3
// gives "hel", "hi" with 10 gives "hi".
void StringType::String::setn(const char* source, size_t n) { text = copyText(source, strnlen(source, n)); }

bool StringType::String::operator==(const char* other) const
{
    return std::strcmp(checked(text), checked(other)) == 0;
}

// The other text comes first, so the result is positive when this text sorts before it: "a"
// compared with "b" gives more than 0.
int StringType::String::compare(const char* other) const { return std::strcmp(checked(other), checked(text)); }

int StringType::String::numChars() const { return UTF8len(text); }

uint64_t StringType::String::hash() const
{
    uint64_t h = 0;
    for (const char* p = text; *p; ++p)
    {
        // The sign extends through 64 bits, so a byte from 0x80 up can set high bits that stay.
        // The low 32 bits still equal the script function's hash.
        h = (h << 4) + uint64_t(int64_t(static_cast<signed char>(*p)));
        const uint64_t g = h & 0xf0000000u;
        h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

StringType::StringType(Context* context, const char* name) : Class(context, name, nullptr) {}

StringType::String* StringType::allocate(const char* text) const
{
    auto* object = static_cast<String*>(newObject());
    object->set(text);
    return object;
}

// Passing c_str ends the text at its first NUL byte.
StringType::String* StringType::allocate(const std::string& text) const { return allocate(text.c_str()); }

StringType::String* StringType::allocate(const Text& text) const { return allocate(text.c_str()); }

StringType::String* StringType::allocate(const Name& name) const
{
    // A null name gives an empty string object, not nil.
    return name.isNull() ? static_cast<String*>(newObject()) : allocate(name.str());
}

DynamicArray* StringType::newArray(const std::vector<std::string>& texts) const
{
    auto* langContext = dynamic_cast<QzLangContext*>(context());
    if (!langContext) throw UnresolvableSymbolException(nullptr);
    auto* array = static_cast<DynamicArray*>(langContext->arrayType(this, 1, 0)->newObject());
    // The slots must exist before the loop stores a pointer in each of them.
    array->resize(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        String* element = allocate(texts[i]);
        std::memcpy(array->element(i), &element, sizeof element);
    }
    return array;
}

Object* StringType::newObject() const
{
    // Scanned memory, unlike the text's, because the object's text pointer must keep the copy
    // alive.
    void* block = GarbageCollector::allocate(sizeof(String));
    if (!block) throw AllocationFailureException(nullptr);
    return new (block) String(this);
}

size_t StringType::objectSize() const { return sizeof(String); }

void StringType::deleteObject(Object* object) const
{
    // Ends the object's life without releasing its memory, which belongs to the collector.
    if (object) static_cast<String*>(object)->~String();
}

void StringType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // The argument is the address of a string variable; a null address and a nil variable both
    // print as nil.
    const auto* object = valuePointer ? ValueAccess::load<String*>(valuePointer) : nullptr;
    if (!object)
        out << "nil";
    else
        outputQuotedString(out, Text(object->text), '"');
}

void StringType::constructInstance(void* storage) const { new (storage) String(this); }

void StringType::copyInstance(void* from, void* to) const
{
    // The target must already be constructed; it gets its own copy of the text.
    static_cast<String*>(to)->set(static_cast<String*>(from)->text);
}

void StringType::freeze()
{
    Class::freeze();
    // Cleared after the base class has run, so a flag set there does not survive.
    clearTypeFlags(AtomicFlag);
}

const StringType* StringType::of(Thread& thread)
{
    auto* context = dynamic_cast<QzLangContext*>(thread.process->context);
    if (!context || !context->stringType) throw UnresolvableSymbolException(nullptr);
    return context->stringType;
}

void StringType::outputQuotedString(std::ostream& out, const Text& text, char quote)
{
    out << quote;
    for (const char c : text)
    {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            out << "^@";
        else if (byte < 0x20 || byte == 0x7f)
        {
            switch (byte)
            {
            case 8: out << "\\b"; break;
            case 9: out << "\\t"; break;
            case 10: out << "\\n"; break;
            case 13: out << "\\r"; break;
            default:
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(byte));
                out << escape;
            }
            }
        }
        else if (c == quote)
            out << '\\' << quote;
        else
            out << c;
    }
    out << quote;
}

StringType::Text StringType::encodeCodePoint(int32_t codePoint)
{
    // The library accepts the two non-characters at the end of the first plane.
    const auto value = uint32_t(codePoint);
    // Surrogates and values above 0x10ffff are left to append, which throws; a negative argument
    // has become such a large value.
    if (value == 0xfffe || value == 0xffff) throw utf8::invalid_code_point(value);
    Text text;
    utf8::append(value, std::back_inserter(text));
    return text;
}

void StringType::outputQuotedCodePoint(std::ostream& out, int32_t codePoint, char quote)
{
    outputQuotedString(out, encodeCodePoint(codePoint), quote);
}

} // namespace Qz

namespace Qz {

void StringType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    const auto* string = *static_cast<const String* const*>(valuePointer);
    // Nil is archived like the empty text, so the two cannot be told apart afterwards.
    const char* text = string && string->text ? string->text : "";
    writer.writeBytes(text, std::strlen(text) + 1);
}

void StringType::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    // The variable must already hold a string object; its text is replaced and no new object is
    // made.
    auto* string = *static_cast<String**>(valuePointer);
    string->set(reader.readText().c_str());
}

void StringType::reconstitute(Archive::Reader&, Object*) const {}

} // namespace Qz
