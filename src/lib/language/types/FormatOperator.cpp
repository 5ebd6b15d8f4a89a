/*
 * Formats typed values with printf-style directives, as the script operator "%". Each kind of
 * right operand has an entry function that packs it into a list of values paired with their types;
 * a tuple becomes one argument per field. format() then walks the text with a regular expression,
 * copying literal stretches and passing each directive with the next unused argument to formatOne.
 * There the argument's type decides which member of the value is read and which C directive is
 * run, and the collected text becomes a new script string.
 */
#include "types/FormatOperator.h"

#include "compiler/QzLangContext.h"
#include "core/TupleType.h"
#include "exec/BoolType.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/Vector.h"
#include "types/Declarations.h"
#include "types/DynamicArray.h"
#include "types/DynamicArrayType.h"
#include "types/HalfBits.h"
#include "types/HalfType.h"
#include "types/NativeCall.h"
#include "types/NumberTypes.h"
#include "types/StringType.h"

#include <regex.h>
#include <utf8.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Qz::FormatOperator {

namespace {

using String = StringType::String;

// Literal text, then one directive: flags, width, precision, conversion.
const regex_t* directivePattern()
{
    // Compiled on the first call and shared by later ones. The outcome is kept as well, so after a
    // failed compilation every call returns null.
    static regex_t pattern;
    static const bool compiled = [] {
        // Group 1 is the literal text, 2 the whole directive, 3 the width and 4 the precision.
        // Both main parts are optional, so the pattern can match nothing at all, a case format()
        // has to handle.
        const int status =
            regcomp(&pattern, "([^%]*)?(%[-+ 0]*([0-9]*)(\\.[0-9]+)?[a-zA-Z%])?", REG_EXTENDED);
        if (status == 0) return true;
        char message[256];
        regerror(status, &pattern, message, sizeof message);
        std::cerr << "ERROR: internal format re failed: " << message << std::endl;
        return false;
    }();
    return compiled ? &pattern : nullptr;
}

// Holds only for threads whose process runs in a language context, because the cast is unchecked.
QzLangContext& languageOf(Thread& thread) { return *static_cast<QzLangContext*>(thread.process->context); }

[[noreturn]] void badType(Thread& thread, size_t index, char conversion, const Type* type)
{
    // A null type marks an opaque pointer. The index counts from 0 internally and from 1 in the
    // message.
    const std::string name = type ? type->fullyQualifiedName().str() : std::string("opaque");
    throw BadArgumentTypeException(thread,
                                   ": argument " + std::to_string(index + 1) + " of format operator (%) has type " +
                                       name + " which is incompatible with format %" + conversion,
                                   nullptr);
}

// Runs the C formatter into the call's buffer, growing it until the whole
// text fits, and appends the text.
class Formatter
{
  public:
    // The directive's conversion must fit T after the usual C promotions, since snprintf cannot
    // check it. Callers therefore adjust the directive and cast the value together.
    template <typename T>
    void append(std::ostringstream& out, const std::string& directive, T value)
    {
        for (;;)
        {
            // The result is the full length even when the text was cut. A text of 300 characters
            // asks for 301 bytes and fits on the second pass; a negative result gives no length,
            // so the buffer doubles instead.
            const int r = std::snprintf(m_buffer.data(), m_buffer.size(), directive.c_str(), value);
            if (r < 0)
                m_buffer.resize(m_buffer.size() * 2);
            else if (size_t(r) + 1 > m_buffer.size())
                m_buffer.resize(size_t(r) + 1);
            else
                break;
            // Stops the growth at 400000 bytes. This ends the loop when snprintf keeps failing,
            // and it also limits long "%s" texts, which have no width to check beforehand.
            if (m_buffer.size() > size_t(4) * largestWidth) throw AllocationFailureException(nullptr);
        }
        out << m_buffer.data();
    }

  private:
    std::vector<char> m_buffer = std::vector<char>(128);
};

// The directive with `insert` before its conversion character.
std::string withLength(const std::string& directive, const char* insert)
{
    // "%5d" with "ll" becomes "%5lld".
    return directive.substr(0, directive.size() - 1) + insert + directive.back();
}

std::string opaqueText(const void* pointer)
{
    std::ostringstream text;
    text << "<#opaque 0x" << std::hex << reinterpret_cast<uintptr_t>(pointer) << ">";
    return text.str();
}

// The text "%s" gives for a value of a type other than string and char[].
std::string printedText(const TypedValue& arg)
{
    std::ostringstream text;
    arg.type->outputValue(text, arg.value, true);
    return text.str();
}

std::string charArrayText(const DynamicArray* array)
{
    std::string text;
    for (size_t k = 0; k < array->count(); ++k)
    {
        int32_t codePoint;
        // Each element is read as a 4-byte code point, copied out so that the element's address
        // needs no particular alignment.
        std::memcpy(&codePoint, array->element(k), sizeof codePoint);
        const StringType::Text encoded = StringType::encodeCodePoint(codePoint);
        text.append(encoded.begin(), encoded.end());
    }
    return text;
}

// Widths and precisions stay small enough to allocate.
void checkWidths(Thread& thread, const std::string& directive)
{
    // Looks at each run of digits after the "%", so "%-8.3f" has both 8 and 3 tested.
    for (size_t k = 1; k < directive.size();)
    {
        if (!std::isdigit(static_cast<unsigned char>(directive[k])))
        {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < directive.size() && std::isdigit(static_cast<unsigned char>(directive[end])))
            ++end;
        // The digit count is tested first, so strtol never sees a number too long for it. 100000
        // passes and 100001 raises; leading zeros count as digits, so a run of seven raises
        // whatever its value.
        if (end - k > 6 || std::strtol(directive.c_str() + k, nullptr, 10) > largestWidth)
            throw ProgramException(thread, "format width or precision above 100000 in " + directive, nullptr);
        k = end;
    }
}

void formatOne(Thread& thread, std::ostringstream& out, Formatter& formatter, std::string directive, size_t index,
               const TypedValue& arg)
{
    QzLangContext& c = languageOf(thread);
    const Type* t = arg.type;
    const Value& v = arg.value;
    char conversion = directive.back();
    // Has to come before the switch, because the formatter allocates whatever width it is given.
    checkWidths(thread, directive);
    switch (conversion)
    {
    case 'D':
        // "D" is not a standard C conversion, so it is rewritten before the directive reaches
        // snprintf. An error message then names "d" too.
        directive.back() = 'd';
        conversion = 'd';
        [[fallthrough]];
    case 'd':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        // The member read and the length given to C must agree with the argument's type: an int64
        // turns "%d" into "%lld". A byte is widened as unsigned, so -1 prints as 255. Types are
        // compared by identity with the context's own, and an opaque argument, having no type, is
        // refused.
        if (t && (t == c.intType || t == c.charType))
            formatter.append(out, directive, v._int);
        else if (t && t == c.int64Type)
            formatter.append(out, withLength(directive, "ll"), static_cast<long long>(v._int64));
        else if (t && t == c.shortType)
            formatter.append(out, withLength(directive, "h"), int(v._short));
        else if (t && t == c.byteType)
            formatter.append(out, directive.substr(0, directive.size() - 1) + "hu", unsigned(uint8_t(v._char)));
        else
            badType(thread, index, conversion, t);
        return;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
        // C passes floating arguments as double, so floats and halves are widened and the
        // directive can stay unchanged.
        if (t && t == c.floatType)
            formatter.append(out, directive, double(v._float));
        else if (t && t == c.doubleType)
            formatter.append(out, directive, v._double);
        else if (t && t == c.halfType)
            formatter.append(out, directive, double(HalfBits::widen(v._short)));
        else
            badType(thread, index, conversion, t);
        return;
    case 's':
    {
        // "%s" accepts every type. The text is built first and then run through the formatter, so
        // width and precision apply to all of them: "%5s" of a nil string gives two spaces and
        // "nil".
        std::string text;
        if (!t)
            text = opaqueText(v._Pointer);
        else if (t == c.stringType)
            text = v._Pointer ? static_cast<const String*>(v._Pointer)->text : "nil";
        else if (t == c.charArrayType)
            text = v._Pointer ? charArrayText(static_cast<const DynamicArray*>(v._Pointer)) : "nil";
        else
            text = printedText(arg);
        formatter.append(out, directive, text.c_str());
        return;
    }
    case 'c':
        if (t && t == c.charType)
        {
            // Written without the C formatter, whose "%c" produces a single byte, while an encoded
            // code point may take several.
            const StringType::Text encoded = StringType::encodeCodePoint(v._int);
            out.write(encoded.data(), std::streamsize(encoded.size()));
            return;
        }
        // Does not return, so control cannot fall into the default case.
        badType(thread, index, conversion, t);
    default:
        // A conversion the operator does not know uses its argument up.
        return;
    }
}

String* formatArg(Thread& thread, void* format)
{
    if (!format) throw NilArgumentException(thread, nullptr);
    return static_cast<String*>(format);
}

} // namespace

void* format(Thread& thread, void* formatObject, const Arguments& args)
{
    // The text is copied, so that rest keeps pointing into storage owned by this call while
    // arguments are being printed.
    const std::string text = formatArg(thread, formatObject)->text;
    const regex_t* pattern = directivePattern();
    std::ostringstream out;
    Formatter formatter;
    size_t next = 0;
    const char* rest = text.c_str();
    while (*rest && pattern)
    {
        // Six slots hold the whole match and the four groups with one to spare. Offsets are
        // relative to rest, not to the start of the text.
        regmatch_t m[6];
        const int status = regexec(pattern, rest, 6, m, 0);
        if (status == REG_NOMATCH) break;
        if (status != 0)
        {
            char message[256];
            regerror(status, pattern, message, sizeof message);
            std::cout << "ERROR: format_op() => " << message << std::endl;
            break;
        }
        // A "%" that starts no directive matches nothing: the rest is literal.
        if (m[0].rm_eo == 0)
        {
            // In "100%" the first pass takes "100" and the second finds an empty match at "%".
            // Without leaving here, rest would no longer advance and the loop would not end.
            out << rest;
            break;
        }
        if (m[1].rm_so >= 0) out.write(rest + m[1].rm_so, m[1].rm_eo - m[1].rm_so);
        if (m[2].rm_so >= 0)
        {
            const std::string directive(rest + m[2].rm_so, size_t(m[2].rm_eo - m[2].rm_so));
            // Tested before the argument count, because a percent sign uses no argument and must
            // still work once all are spent. A real directive without an argument ends the output:
            // "%d of %d" with just 3 gives "3 of ". Surplus arguments are ignored.
            if (directive.back() == '%')
                out << '%';
            else if (next == args.size())
                break;
            else
            {
                formatOne(thread, out, formatter, directive, next, args[next]);
                ++next;
            }
        }
        rest += m[0].rm_eo;
    }
    return StringType::of(thread)->allocate(out.str());
}

namespace {

Arguments one(const Type* type, const Value& value) { return Arguments{TypedValue{value, type}}; }

// Slot names the context member that holds the argument's type, read at call time because the
// types belong to the context.
template <typename T, auto Slot>
void* ofValue(Thread& thread, void* format, T value)
{
    return FormatOperator::format(thread, format, one(languageOf(thread).*Slot, Value::holding(value)));
}

void* ofObject(Thread& thread, void* format, void* object)
{
    // The object's own type is used, not the declared one. Nil has no type and is treated as
    // opaque, so "%s" prints "<#opaque 0x0>".
    const Type* type = object ? static_cast<Object*>(object)->type : nullptr;
    return FormatOperator::format(thread, format, one(type, Value::holding(object)));
}

void* ofOpaque(Thread& thread, void* format, void* pointer)
{
    return FormatOperator::format(thread, format, one(nullptr, Value::holding(pointer)));
}

// One argument per field, copied as its representation's bytes.
void* ofTuple(Thread& thread, void* format, void* tuple)
{
    // Called only for its nil test, so that a nil format is reported ahead of a nil tuple.
    formatArg(thread, format);
    if (!tuple) throw NilArgumentException(thread, ": nil tuple argument to format operator (%)", nullptr);
    auto* object = static_cast<Object*>(tuple);
    const auto* type = static_cast<const TupleType*>(object->type);
    Arguments args;
    for (size_t k = 0; k < type->elements().size(); ++k)
    {
        const Type* field = type->fieldType(k);
        TypedValue arg;
        arg.type = field;
        const size_t bytes = field && field->machineRep() ? field->machineRep()->size : 0;
        // The size test keeps the copy inside the value. A field with no representation, or one
        // too large, is still added to the list, so later directives stay matched to their fields.
        if (bytes && bytes <= sizeof arg.value) std::memcpy(arg.value._bytes, type->fieldPointer(object, k), bytes);
        args.push_back(arg);
    }
    return FormatOperator::format(thread, format, args);
}

} // namespace

void declare(Declarations& d, const std::string& s)
{
    using C = QzLangContext;
    // Registers the same function twice over, as a node function and as its directly callable
    // twin.
    auto op = [&](NodeFunc node, const char* operand, auto twin) { d.function("%", node, 0x1, s, {s, operand}, twin); };
    op(nativeNode<ofTuple>(), "?tuple", ofTuple);
    op(nativeNode<ofObject>(), "?object_not_tuple", ofObject);
    op(nativeNode<ofOpaque>(), "?opaque", ofOpaque);
    op(nativeNode<ofValue<int32_t, &C::intType>>(), "int", ofValue<int32_t, &C::intType>);
    op(nativeNode<ofValue<int64_t, &C::int64Type>>(), "int64", ofValue<int64_t, &C::int64Type>);
    op(nativeNode<ofValue<float, &C::floatType>>(), "float", ofValue<float, &C::floatType>);
    op(nativeNode<ofValue<double, &C::doubleType>>(), "double", ofValue<double, &C::doubleType>);
    // Half and short both travel as int16_t, just as int and char share int32_t. The slot alone
    // tells formatOne which of them it has, so it must match the operand name.
    op(nativeNode<ofValue<int16_t, &C::halfType>>(), "half", ofValue<int16_t, &C::halfType>);
    op(nativeNode<ofValue<int32_t, &C::charType>>(), "char", ofValue<int32_t, &C::charType>);
    op(nativeNode<ofValue<bool, &C::boolType>>(), "bool", ofValue<bool, &C::boolType>);
    op(nativeNode<ofValue<int8_t, &C::byteType>>(), "byte", ofValue<int8_t, &C::byteType>);
    op(nativeNode<ofValue<int16_t, &C::shortType>>(), "short", ofValue<int16_t, &C::shortType>);
    op(nativeNode<ofValue<Vector<float, 4>, &C::vec4fType>>(), "vector float[4]", ofValue<Vector<float, 4>, &C::vec4fType>);
    op(nativeNode<ofValue<Vector<float, 3>, &C::vec3fType>>(), "vector float[3]", ofValue<Vector<float, 3>, &C::vec3fType>);
    op(nativeNode<ofValue<Vector<float, 2>, &C::vec2fType>>(), "vector float[2]", ofValue<Vector<float, 2>, &C::vec2fType>);
    op(nativeNode<ofValue<void*, &C::charArrayType>>(), "char[]", ofValue<void*, &C::charArrayType>);
}

} // namespace Qz::FormatOperator
