// What scripts can do with regular expressions: the declarations of the regex
// type's load() and the functions behind them. Each node function evaluates
// its arguments in order and does what its function does.

#include "types/RegexType.h"

#include "compiler/QzLangContext.h"
#include "core/ReferenceType.h"
#include "core/SymbolicConstant.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "types/Declarations.h"
#include "types/DynamicArray.h"
#include "types/NativeCall.h"
#include "types/RegexReplacement.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace Qz {

namespace {

using Regex = RegexType::Regex;
using String = StringType::String;

// Turns nil into a language exception before the reference is formed; the functions below rely on
// this for their regex argument.
const Regex& regexArg(Thread& thread, void* value)
{
    if (!value) throw NilArgumentException(thread, nullptr);
    return *static_cast<const Regex*>(value);
}

const String& stringArg(Thread& thread, void* value)
{
    if (!value) throw NilArgumentException(thread, nullptr);
    return *static_cast<const String*>(value);
}

// A nil pattern is refused here, before any object is allocated. A pattern that does not compile
// raises the regex error from allocate().
void* construct(Thread& thread, void* pattern, int32_t flags)
{
    return RegexType::of(thread)->allocate(thread, stringArg(thread, pattern).text, flags);
}

// A regex made from a string alone uses the extended syntax; Basic has to be asked for through the
// two-argument form.
void* fromString(Thread& thread, void* pattern) { return construct(thread, pattern, RegexType::Extended); }

// Writes the bare pattern, without the quotes and the trailing r of outputValueRecursive, and
// accepts nil. The flush makes the text appear at once.
void print(Thread& thread, void* value)
{
    std::ostream& out = thread.process->context->outputStream();
    if (value)
        out << static_cast<const Regex*>(value)->pattern;
    else
        out << "nil";
    out.flush();
}

// The regex is checked before the text, so with both nil the regex is the one reported. No
// positions are requested, which lets this work on an expression compiled with NoSub.
bool matchText(Thread& thread, void* re, void* text)
{
    const Regex& regex = regexArg(thread, re);
    return regex.matches(thread, stringArg(thread, text).text, 0);
}

// The whole match and each sub-expression as new strings of the text's
// class; nil for a sub-expression that took no part; nil on no match.
void* smatch(Thread& thread, void* re, void* text)
{
    const Regex& regex = regexArg(thread, re);
    const String& subject = stringArg(thread, text);
    // One slot for the whole match plus one per sub-expression. An uncompiled regex counts none,
    // so there is still a slot to pass on, and the matching call then raises the error.
    std::vector<regmatch_t> positions(regex.groupCount() + 1);
    if (!regex.smatch(thread, subject.text, 0, positions.data(), positions.size())) return nullptr;
    // The class is taken from the text object itself, not from the thread's context, so the array
    // and its elements follow the argument's own type.
    const auto* textClass = static_cast<const StringType*>(subject.type);
    auto* context = dynamic_cast<QzLangContext*>(textClass->context());
    if (!context) throw UnresolvableSymbolException(nullptr);
    auto* array = static_cast<DynamicArray*>(context->arrayType(textClass, 1, 0)->newObject());
    array->resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        String* element = nullptr;
        // The matcher marks an unused group with -1. For (a)|(b) on "b" the positions are 0-1, -1
        // and 0-1, giving "b", nil, "b".
        if (positions[i].rm_so >= 0)
        {
            element = static_cast<String*>(textClass->newObject());
            element->setn(subject.text + positions[i].rm_so, size_t(positions[i].rm_eo - positions[i].rm_so));
        }
        std::memcpy(array->element(i), &element, sizeof element);
    }
    return array;
}

// The replacement is checked and split before the search starts, so a nil one raises even where
// nothing would match. Unlike smatch, the result has the string type of the thread's context,
// whatever class the text has.
void* replace(Thread& thread, void* re, void* text, void* replacement)
{
    const Regex& regex = regexArg(thread, re);
    const char* subject = stringArg(thread, text).text;
    const RegexReplacement parts(stringArg(thread, replacement).text);
    return StringType::of(thread)->allocate(parts.apply(thread, regex, subject));
}

SymbolicConstant* flag(Context* context, const char* name, int32_t value)
{
    return new SymbolicConstant(context, name, "int", Value::holding(value));
}

} // namespace

// Declares in two groups. The reference type, constructors, dereference, assignment and print go
// into the enclosing scope; the flag constants and matching functions go into the regex type
// itself, so their names stay out of the surroundings.
void RegexType::load()
{
    Context* c = context();
    // A type without a scope of its own is published in the global module.
    Symbol* enclosing = scope() ? scope() : c->globalModule();
    const std::string s = fullyQualifiedName().str();
    const std::string r = s + "&";
    const std::string str = "string";
    Declarations d(c);
    d.add(new ReferenceType(c, r.c_str(), this));
    d.function("regex", nativeNode<fromString>(), 0x68, s, {str});
    // This overload is built by hand because its parameters carry names, pattern and flags, while
    // the short form takes bare type names.
    d.add(new Function(c, "regex", nativeNode<construct>(), 0x60, Function::DeclReturn, s.c_str(),
                       Function::DeclParameters, new ParameterVariable(c, "pattern", str.c_str(), 3),
                       new ParameterVariable(c, "flags", "int", 3), Function::DeclEnd));
    d.function("regex", nodeFunc(BaseFunctions::dereference), 0x68, s, {r});
    d.function("=", nodeFunc(BaseFunctions::assign), 0x3, r, {r, s});
    d.function("print", nativeNode<print>(), 0, "void", {s});
    d.publish(enclosing);

    auto* context = dynamic_cast<QzLangContext*>(c);
    // Scripts may keep regexes in arrays.
    if (context) context->arrayType(this, 1, 0);
    // The result type of smatch has to be named in its signature. With a language context the name
    // comes from the real array type, which this call obtains; otherwise it is composed as
    // "string[]".
    const std::string strings = context ? context->arrayType(context->stringType, 1, 0)->fullyQualifiedName().str()
                                        : str + "[]";
    Declarations own(c);
    own.add(flag(c, "Extended", Extended));
    own.add(flag(c, "Basic", Basic));
    own.add(flag(c, "NoSpec", NoSpec));
    own.add(flag(c, "IgnoreCase", IgnoreCase));
    own.add(flag(c, "NoSub", NoSub));
    own.add(flag(c, "NotBOL", NotBOL));
    own.add(flag(c, "NotEOL", NotEOL));
    // These three are given both as a node function and as the plain function it is made from; the
    // two must stay the same function with the same argument order.
    own.function("match", nativeNode<matchText>(), 0x60, "bool", {s, str}, matchText);
    own.function("smatch", nativeNode<smatch>(), 0x60, strings, {s, str}, smatch);
    own.function("replace", nativeNode<replace>(), 0x60, str, {s, str, str}, replace);
    own.publish(this);
}

} // namespace Qz
