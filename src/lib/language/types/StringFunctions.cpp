// What scripts can do with strings: the declarations of the string type's
// load() and their compiled twins. Each node function evaluates its
// arguments in order and does what its twin does.

#include "types/StringType.h"

#include "compiler/QzLangContext.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/Vector.h"
#include "types/Declarations.h"
#include "types/DynamicArray.h"
#include "types/FormatOperator.h"
#include "types/NativeCall.h"
#include "types/Utf8Text.h"

#include <utf8.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Qz {

namespace {

using String = StringType::String;

// Rejects nil before the text is read. Functions that go through here throw for a nil string,
// whereas those using textOrNil carry on with the word "nil".
String* stringArg(Thread& thread, void* value)
{
    if (!value) throw NilArgumentException(thread, nullptr);
    return static_cast<String*>(value);
}

const char* textOrNil(void* value) { return value ? static_cast<String*>(value)->text : "nil"; }

// The whole printf text of one value, however long.
template <typename T>
void* printed(Thread& thread, const char* format, T value)
{
    // A null buffer of size 0 writes nothing and returns the length without the NUL: 3 for -12
    // with "%d". A negative result reports a formatting error and becomes the empty text below.
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    // The extra byte is the string's own terminator; without it snprintf would drop the last
    // character to make room for its NUL.
    std::snprintf(text.data(), text.size() + 1, format, value);
    return StringType::of(thread)->allocate(text);
}

void* construct(Thread& thread) { return StringType::of(thread)->newObject(); }
void* fromInt(Thread& thread, int32_t value) { return printed(thread, "%d", value); }
void* fromInt64(Thread& thread, int64_t value) { return printed(thread, "%lld", static_cast<long long>(value)); }
// %f writes six decimals, so 2.5 gives "2.500000", while fromVector uses %g and writes "2.5".
void* fromFloat(Thread& thread, float value) { return printed(thread, "%f", double(value)); }
void* fromDouble(Thread& thread, double value) { return printed(thread, "%f", value); }
void* fromBool(Thread& thread, bool value) { return StringType::of(thread)->allocate(value ? "true" : "false"); }
// Unsigned: a byte holding 200 gives "200".
void* fromByte(Thread& thread, int8_t value) { return printed(thread, "%u", unsigned(uint8_t(value))); }
// "<1, 2.5, 3>".
template <int N>
void* fromVector(Thread& thread, Vector<float, N> v)
{
    std::string text = "<";
    char component[64];
    for (int i = 0; i < N; ++i)
    {
        std::snprintf(component, sizeof component, "%s%g", i ? ", " : "", double(v[i]));
        text += component;
    }
    return StringType::of(thread)->allocate(text + ">");
}

// Gives a new object with the same text; nil gives the three letters "nil" instead of an
// exception.
void* fromString(Thread& thread, void* value) { return StringType::of(thread)->allocate(textOrNil(value)); }

void* fromObject(Thread& thread, void* value)
{
    if (!value) throw NilArgumentException(thread, nullptr);
    std::ostringstream out;
    // The object's own type does the writing, so the text depends on what the object is at run
    // time, not on its declared type.
    static_cast<Object*>(value)->type->outputValue(out, Value::holding(value), true);
    return StringType::of(thread)->allocate(out.str());
}

// The pointer written by hand, so that every pointer has its 0x.
void* fromOpaque(Thread& thread, void* value)
{
    if (!value) throw NilArgumentException(thread, nullptr);
    std::ostringstream out;
    out << "<#opaque 0x" << std::hex << reinterpret_cast<uintptr_t>(value) << ">";
    return StringType::of(thread)->allocate(out.str());
}

// atoi skips leading white space and stops at the first character that does not fit: "12ab" gives
// 12, and "ab" gives 0 with no error.
int32_t toInt(Thread& thread, void* s) { return int32_t(std::atoi(stringArg(thread, s)->text)); }
float toFloat(Thread& thread, void* s) { return float(std::atof(stringArg(thread, s)->text)); }
double toDouble(Thread& thread, void* s) { return std::atof(stringArg(thread, s)->text); }
// An exact match: "True", "1" and " true" give false.
bool toBool(Thread& thread, void* s) { return std::strcmp(stringArg(thread, s)->text, "true") == 0; }

// nil counts as the text "nil".
void* plus(Thread& thread, void* a, void* b)
{
    // Making the left text a std::string turns + into concatenation: "a" + nil gives "anil".
    return StringType::of(thread)->allocate(std::string(textOrNil(a)) + textOrNil(b));
}

// Compares bytes and throws when either side is nil, so it cannot serve as a test for nil.
bool equals(Thread& thread, void* a, void* b)
{
    return std::strcmp(stringArg(thread, a)->text, stringArg(thread, b)->text) == 0;
}

bool notEquals(Thread& thread, void* a, void* b)
{
    // One object compared with itself needs no strcmp. The test on a sends nil != nil on to
    // equals, which throws, as == does.
    if (a == b && a) return false;
    return !equals(thread, a, b);
}

void print(Thread& thread, void* s)
{
    std::ostream& out = thread.process->context->outputStream();
    out << textOrNil(s);
    out.flush();
}

void* assignPlus(Thread& thread, void* at, void* value)
{
    // The argument is the address of the variable, not the string. The variable is pointed at a
    // new string, so other variables that share the old object keep its text.
    auto** variable = static_cast<void**>(at);
    *variable = plus(thread, *variable, value);
    return at;
}

std::u32string codePoints(const char* text)
{
    std::u32string points;
    utf8::utf8to32(text, text + std::strlen(text), std::back_inserter(points));
    return points;
}

// Orders by code point, and malformed UTF-8 throws. Where one text begins the other, the shorter
// comes first: "ab" against "abc" finds no difference in two steps and returns -1.
int32_t compare(Thread& thread, void* a, void* b)
{
    const std::u32string x = codePoints(stringArg(thread, a)->text);
    const std::u32string y = codePoints(stringArg(thread, b)->text);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return int32_t(x[i]) < int32_t(y[i]) ? -1 : 1;
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

int32_t size(Thread& thread, void* s) { return UTF8len(stringArg(thread, s)->text); }

// The byte offset of character number `index`, walking with the decoder.
const char* skipCharacters(const char* p, const char* end, int32_t count)
{
    // The checked decoder throws at the end of the text or on a malformed sequence instead of
    // running past it.
    for (int32_t i = 0; i < count; ++i)
        utf8::next(p, end);
    return p;
}

void* substr(Thread& thread, void* s, int32_t index0, int32_t length)
{
    const char* text = stringArg(thread, s)->text;
    // The sums below use 64 bits so that a large length from a script cannot overflow them.
    const int64_t n = UTF8len(text);
    // A negative index counts from the end: in "hello", -2 becomes 3 and starts at "lo".
    int64_t start = index0 < 0 ? int64_t(index0) + n : index0;
    // Length 0 runs to the end and -1 leaves off the last character: "hello" from 1 gives 5 - 1 -
    // 1 = 3, "ell".
    int64_t count = length < 1 ? n + length - start : length;
    // Cuts a length that reaches too far: start 3 with length 9 leaves 5 - 3 = 2 characters.
    if (start + count > n) count = n - start;
    const char* end = text + std::strlen(text);
    // A start beyond the text makes the walk throw; a start equal to its size gives the empty
    // text.
    const char* from = start >= 1 ? skipCharacters(text, end, int32_t(start)) : text;
    const char* to = count >= 1 ? skipCharacters(from, end, int32_t(count)) : from;
    return StringType::of(thread)->allocate(std::string(from, to));
}

// A byte that is no lead byte raises the decoder's invalid UTF-8 error.
int32_t index(Thread& thread, void* s, int32_t i)
{
    const char* text = stringArg(thread, s)->text;
    const int32_t n = UTF8len(text);
    // With five characters, -1 becomes 4, the last one, while -6 becomes -1 and is rejected below.
    if (i < 0) i += n;
    if (i < 0 || i >= n) throw OutOfRangeException(thread, nullptr);
    const char* end = text + std::strlen(text);
    const char* p = skipCharacters(text, end, i);
    return int32_t(utf8::next(p, end));
}

// With `sequence` the delimiter is one text and empty pieces count; an empty
// delimiter then gives the whole text, as without it.
void* split(Thread& thread, void* s, void* d, bool sequence)
{
    const String* self = stringArg(thread, s);
    const std::string text = self->text;
    const std::string delimiter = stringArg(thread, d)->text;
    std::vector<std::string> pieces;
    // Here the bytes of the delimiter separate one by one and runs of them merge: "a,,b" split at
    // "," gives "a" and "b".
    if (!sequence || delimiter.empty())
        UTF8tokenize(pieces, text, delimiter);
    else
        for (size_t position = 0; position < text.size();)
        {
            // As a sequence, "a,,b" gives "a", "" and "b". A delimiter at the very end adds no
            // empty piece, because the loop stops once position reaches the size.
            const size_t found = text.find(delimiter, position);
            pieces.push_back(text.substr(position, found == std::string::npos ? found : found - position));
            if (found == std::string::npos) break;
            position = found + delimiter.size();
        }
    return static_cast<const StringType*>(self->type)->newArray(pieces);
}

// A nil element joins as "nil", as "+" writes it.
void* join(Thread& thread, void* a, void* separator)
{
    if (!a) throw NilArgumentException(thread, nullptr);
    const auto* array = static_cast<DynamicArray*>(a);
    // Checked before the loop, so a nil separator throws even for an empty array.
    const String* sep = stringArg(thread, separator);
    std::string text;
    for (size_t i = 0; i < array->count(); ++i)
    {
        void* element;
        // The array's slots hold pointers to strings, so the pointer is copied out of the slot
        // first.
        std::memcpy(&element, array->element(i), sizeof element);
        if (i) text += sep->text;
        text += textOrNil(element);
    }
    return static_cast<const StringType*>(sep->type)->allocate(text);
}

int32_t hash(Thread& thread, void* s)
{
    uint32_t h = 0;
    for (const char* p = stringArg(thread, s)->text; *p; ++p)
    {
        // Bytes from 0x80 up count as negative, whether or not the platform's char is signed: 0xc3
        // adds -61.
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*p)));
        const uint32_t g = h & 0xf0000000u;
        // The top four bits are mixed into bits 4 to 7 and then cleared, so the result stays below
        // 2^28 and is not negative as an int. "ab" gives 97 * 16 + 98 = 1650.
        h = (h ^ (g >> 24)) & ~g;
    }
    return int32_t(h);
}

int32_t contains(Thread& thread, void* s, void* search)
{
    const char* text = stringArg(thread, s)->text;
    // An empty search text matches at the start and gives 0.
    const char* found = std::strstr(text, stringArg(thread, search)->text);
    if (!found) return -1;
    // strstr finds a byte position, so the characters before it are counted: a match right after
    // one two-byte character gives 1, not 2.
    int32_t characters = 0;
    for (const char* p = text; p < found; ++characters)
    {
        int len = 0;
        UTF8convert(p, len);
        p += len ? len : 1;
    }
    return characters;
}

void* replace(Thread& thread, void* s, void* search, void* replacement)
{
    std::string text = stringArg(thread, s)->text;
    const std::string wanted = stringArg(thread, search)->text;
    const char* with = stringArg(thread, replacement)->text;
    const size_t found = text.find(wanted);
    // Exchanges the first occurrence and leaves later ones: "a-b-c" with "-" and "+" gives
    // "a+b-c". An empty search text is found at 0, which puts the replacement in front.
    if (found != std::string::npos) text.replace(found, wanted.size(), with);
    return StringType::of(thread)->allocate(text);
}

} // namespace

// Free functions and operators go to the enclosing scope through d, and the member functions are
// added to the type itself. An entry ties a signature written as type names to a node function
// and, where given, its twin; keep these in step, because the names are plain strings that the C++
// compiler cannot check.
void StringType::load()
{
    Context* c = context();
    Symbol* enclosing = scope() ? scope() : c->globalModule();
    const std::string s = fullyQualifiedName().str();
    const std::string r = s + "&";
    // The "=", "+=" and dereferencing entries below name this reference type in their signatures.
    enclosing->addSymbol(new ReferenceType(c, r.c_str(), this));
    Declarations d(c);
    d.function("string", nativeNode<construct>(), 0, s, {}, construct);
    d.function("string", nodeFunc(BaseFunctions::dereference), 0x68, s, {r});
    d.function("string", nativeNode<fromInt>(), 0x68, s, {"int"}, fromInt);
    d.function("string", nativeNode<fromInt64>(), 0x68, s, {"int64"}, fromInt64);
    d.function("string", nativeNode<fromFloat>(), 0x78, s, {"float"}, fromFloat);
    d.function("string", nativeNode<fromDouble>(), 0x78, s, {"double"}, fromDouble);
    d.function("string", nativeNode<fromBool>(), 0x68, s, {"bool"}, fromBool);
    d.function("string", nativeNode<fromByte>(), 0x68, s, {"byte"}, fromByte);
    d.function("string", nativeNode<fromVector<4>>(), 0x68, s, {"vector float[4]"}, fromVector<4>);
    d.function("string", nativeNode<fromVector<3>>(), 0x68, s, {"vector float[3]"}, fromVector<3>);
    d.function("string", nativeNode<fromVector<2>>(), 0x68, s, {"vector float[2]"}, fromVector<2>);
    d.function("string", nativeNode<fromString>(), 0, s, {s}, fromString);
    d.function("string", nativeNode<fromObject>(), 0x68, s, {"?class_or_interface"}, fromObject);
    d.function("string", nativeNode<fromOpaque>(), 0x68, s, {"?opaque"}, fromOpaque);
    d.function("string", nativeNode<fromObject>(), 0x68, s, {"?variant"}, fromObject);
    d.function("int", nativeNode<toInt>(), 0x60, "int", {s}, toInt);
    d.function("float", nativeNode<toFloat>(), 0x60, "float", {s}, toFloat);
    d.function("double", nativeNode<toDouble>(), 0x60, "double", {s}, toDouble);
    d.function("bool", nativeNode<toBool>(), 0x60, "bool", {s}, toBool);
    d.function("=", nodeFunc(BaseFunctions::assign), 0x8003, r, {r, s});
    FormatOperator::declare(d, s);
    d.function("+", nativeNode<plus>(), 0x61, s, {s, s}, plus);
    d.function("==", nativeNode<equals>(), 0x65, "bool", {s, s}, equals);
    d.function("!=", nativeNode<notEquals>(), 0x65, "bool", {s, s}, notEquals);
    d.function("print", nativeNode<print>(), 0, "void", {s}, print);
    d.function("+=", nativeNode<assignPlus>(), 0x3, r, {r, s}, assignPlus);
    d.function("compare", nativeNode<compare>(), 0x60, "int", {s, s}, compare);
    d.publish(enclosing);

    auto* context = dynamic_cast<QzLangContext*>(c);
    // A language context supplies the array type and its exact name; otherwise the name is put
    // together by hand.
    const std::string array = context ? context->arrayType(this, 1, 0)->fullyQualifiedName().str() : s + "[]";
    using F = Function;
    using P = ParameterVariable*;
    auto parameter = [&](const char* name, const std::string& type) { return new ParameterVariable(c, name, type.c_str(), 3); };
    auto member = [&](Symbol* into, const char* name, NodeFunc func, const std::string& result, auto twin,
                      auto... parameters) {
        // The cast erases the twin's signature, so a twin that disagrees with the listed result
        // and parameters would still compile.
        into->addSymbol(new MemberFunction(c, name, func, 0x60, F::DeclReturn, result.c_str(), F::DeclParameters,
                                           P(parameters)..., F::DeclCompiled,
                                           reinterpret_cast<F::CompiledFunction>(twin), F::DeclEnd));
    };
    const std::string i = "int";
    auto self = [&] { return parameter("this", s); };
    member(this, "size", nativeNode<size>(), i, size, self());
    member(this, "substr", nativeNode<substr>(), s, substr, self(), parameter("index0", i), parameter("length", i));
    member(this, "[]", nativeNode<index>(), "char", index, self(), parameter("index", i));
    // The default of false means that a script passing just delim gets the splitting by single
    // bytes.
    member(this, "split", nativeNode<split>(), array, split, self(), parameter("delim", s),
           new ParameterVariable(c, "sequence", "bool", 3, Value::holding(false)));
    // There is no "this" here: the array comes first and the separator second, as in the twin.
    member(this, "join", nativeNode<join>(), s, join, parameter("strings", array), parameter("seperator", s));
    member(this, "hash", nativeNode<hash>(), i, hash, self());
    member(this, "contains", nativeNode<contains>(), i, contains, self(), parameter("search", s));
    member(this, "replace", nativeNode<replace>(), s, replace, self(), parameter("search", s),
           parameter("replacement", s));
}

} // namespace Qz
