/*
 * Fills a context with the built-in types, patterns, functions and modules, and makes array types
 * on request. The constructor runs build(), whose later steps use the objects that earlier ones
 * stored in fields. Array types come from arrayType, which tries two caches keyed by the element's
 * address, then a search by name in the element's scope, and only then makes a new type and adds
 * it there. build() itself goes through arrayType for the char and float arrays. exceptionObject
 * turns a C++ exception into an object of the exceptionType made in build().
 */
#include "compiler/QzLangContext.h"

#include "core/Alias.h"
#include "core/ArchivingPaused.h"
#include "core/TypePattern.h"
#include "exec/BoolType.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/MachineRep.h"
#include "exec/PartialApplicationFunctions.h"
#include "exec/StructuralFunctions.h"
#include "modules/MathModule.h"
#include "modules/MathUtilModule.h"
#include "modules/RuntimeModule.h"
#include "types/DynamicArrayType.h"
#include "types/FixedArrayType.h"
#include "types/HalfType.h"
#include "types/NilType.h"
#include "types/NumberTypes.h"
#include "types/ObjectInterface.h"
#include "types/OpaqueType.h"
#include "types/RegexType.h"
#include "types/StringType.h"
#include "types/TypePatterns.h"
#include "types/VectorType.h"
#include "types/VoidType.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Qz {

namespace {

// The readable name of the exception's class, such as Qz::OutOfRangeException.
std::string className(const std::exception& e)
{
    // typeid on a reference to a polymorphic class gives the dynamic type, so a derived exception
    // is named by its own class.
    const char* mangled = typeid(e).name();
    int status = 0;
    // With a null buffer __cxa_demangle allocates the result with malloc, so the deleter has to be
    // std::free and not delete.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

// The first symbol of the overload chain that is a T.
template <typename T>
T* firstOfKind(Symbol* head)
{
    // Overloads of one name may be symbols of different kinds; the cast skips those that are not a
    // T. A null head gives null.
    for (Symbol* s = head; s; s = s->nextOverload())
        if (auto* found = dynamic_cast<T*>(s)) return found;
    return nullptr;
}

// Whether the elements of a fixed array, counted and in bytes, stay within 31 bits.
bool fixedArrayFits(const Type* element, const uint64_t* dims, uint64_t n)
{
    constexpr uint64_t largest = uint64_t(INT32_MAX);
    uint64_t bytes = element->machineRep()->size;
    uint64_t count = 1;
    for (uint64_t i = 0; i < n; ++i)
    {
        // Testing each length before multiplying keeps the 64-bit count from wrapping, since both
        // factors then stay below 2^31.
        if (dims[i] > largest) return false;
        count *= dims[i];
        bytes *= dims[i];
        // The bytes can overflow where the count does not: a 4-byte element with lengths 65536 and
        // 8192 has 536870912 elements, but 2147483648 bytes, one more than the limit.
        if (count > largest || bytes > largest) return false;
    }
    return true;
}

} // namespace

QzLangContext::QzLangContext(const char* name, const char* secondName) : Context(name, secondName)
{
    const ArchivingPaused paused(this);
    build();
}

void QzLangContext::build()
{
    // The types come first because later steps read these fields: the setters below, and arrayType
    // for charType and floatType.
    nilType = new NilType(this);
    voidType = new VoidType(this);
    intType = new IntType(this);
    int64Type = new Int64Type(this);
    shortType = new ShortType(this);
    floatType = new FloatType(this);
    doubleType = new DoubleType(this);
    halfType = new HalfType(this);
    boolType = new BoolType(this);
    objectInterface = new ObjectInterface(this);
    stringType = new StringType(this, "string");
    regexType = new RegexType(this, "regex");
    charType = new CharType(this);
    byteType = new ByteType(this);
    exceptionType = new ExceptionType(this, nullptr);
    setNilType(nilType);
    setBoolType(boolType);
    setExceptionClass(exceptionType);

    Symbol* root = globalModule();
    root->addSymbols(new Alias(this, "__root", root), new MatchDynamicArray(this, "?dyn_array"),
                     new MatchFixedArray(this, "?fixed_array"), new MatchOpaque(this, "?opaque"),
                     new MatchList(this, "?list"), new MatchABoolRep(this, "?bool_rep"), new CaseTest(this),
                     new PatternTest(this), new BoolPatternTest(this), nullptr);
    matchAnyTypePattern = new MatchAnyType(this, "?type");
    root->addSymbols(new VarArg(this, "?varargs"), matchAnyTypePattern, new MatchAnyThing(this, "?"),
                     new OneRepeatedArg(this, "?+"), new TwoRepeatedArg(this, "??+"),
                     new MatchAnyClass(this, "?class"), new MatchAnyTuple(this, "?tuple"),
                     new MatchAnyObjectButNotTuple(this, "?object_not_tuple"),
                     new MatchAnyClassButNotTuple(this, "?class_not_tuple"), new MatchAnyReference(this, "?reference"),
                     new MatchAnyClassOrInterface(this, "?class_or_interface"),
                     new MatchNonPrimitiveOrNil(this, "?non_primitive_or_nil"),
                     new MatchAnyNonPrimitiveReference(this, "?non_primitive_reference"),
                     new MatchAnyFunction(this, "?function"), new MatchAnyVariant(this, "?variant"), nullptr);

    noOpFunction = new NoOp(this);
    statementListFunction = new SimpleBlock(this);
    patternBlockFunction = new PatternBlock(this);
    frameBlockFunction = new FixedFrameBlock(this);
    // The dynamic cast gets no field here; it is handed to the base context and also added to the
    // global module with the others.
    auto* dynamicCast = new DynamicCast(this);
    curryFunction = new Curry(this);
    partialEvalFunction = new DynamicPartialEvaluate(this);
    partialApplyFunction = new DynamicPartialApplication(this);
    returnValueFunction = new ReturnFromFunction(this, true);
    returnVoidFunction = new ReturnFromFunction(this, false);
    caseFunction = new VariantMatch(this);
    setDynamicCastFunction(dynamicCast);
    root->addSymbol(new NonPrimitiveCondExr(this));
    root->addSymbols(noOpFunction, statementListFunction, patternBlockFunction, frameBlockFunction,
                     dynamicCast, curryFunction, partialEvalFunction, partialApplyFunction, returnVoidFunction, returnValueFunction, caseFunction, nullptr);

    root->addSymbols(nilType, voidType, intType, int64Type, shortType, floatType, doubleType, halfType, boolType,
                     objectInterface, stringType, regexType, charType, byteType, exceptionType, nullptr);

    // A length of 0 selects the dynamic array and any other single length a fixed one, which is
    // what the static casts rely on.
    charArrayType = static_cast<DynamicArrayType*>(arrayType(charType, 1, 0));
    float4ArrayType = static_cast<FixedArrayType*>(arrayType(floatType, 1, 4));
    float3ArrayType = static_cast<FixedArrayType*>(arrayType(floatType, 1, 3));
    float2ArrayType = static_cast<FixedArrayType*>(arrayType(floatType, 1, 2));
    auto* vector = new VectorTypeModifier(this);
    root->addSymbol(vector);
    // The vector types are derived from the float arrays, so those must exist by now.
    vec4fType = vector->transform(float4ArrayType, this);
    vec3fType = vector->transform(float3ArrayType, this);
    vec2fType = vector->transform(float2ArrayType, this);

    mathModule = new MathModule(this);
    root->addSymbol(mathModule);
    mathUtilModule = new MathUtilModule(this);
    root->addSymbol(mathUtilModule);
    auto* runtime = new RuntimeModule(this, "runtime");
    root->addSymbol(runtime);
    // Gives null when the name is unknown or when no symbol of that name in the runtime module is
    // an OpaqueType.
    auto handleType = [&](const char* name) {
        const Name known = lookupName(name);
        return known.isNull() ? nullptr : firstOfKind<OpaqueType>(runtime->findSymbol(known));
    };
    nameHandleType = handleType("name");
    symbolHandleType = handleType("symbol");
    typeSymbolHandleType = handleType("type_symbol");
    functionSymbolHandleType = handleType("function_symbol");
}

QzLangContext::~QzLangContext()
{
    // Only the cache entries go; the types they point to are not deleted here.
    m_fixedArrayTypes.clear();
    m_dynamicArrayTypes.clear();
}

Object* QzLangContext::exceptionObject(Exception& e)
{
    const char* message = e.what();
    // A null or empty message is replaced by the class name, so the object still says what was
    // thrown.
    ExceptionType::Exception* object =
        ExceptionType::newException(exceptionType, message && *message ? std::string(message) : className(e));
    if (object) object->backtrace.assign(e.backtrace().begin(), e.backtrace().end());
    return object;
}

Type* QzLangContext::arrayType(const Type* element, uint64_t n, ...)
{
    std::vector<uint64_t> dims;
    va_list lengths;
    va_start(lengths, n);
    // The lengths are read as int, so callers must pass ints, not 64-bit values. Widening through
    // int64_t turns -1 into 2^64-1, which fixedArrayFits then refuses.
    for (uint64_t i = 0; i < n; ++i)
        dims.push_back(uint64_t(int64_t(va_arg(lengths, int))));
    va_end(lengths);
    return arrayType(element, dims.data(), n);
}

Type* QzLangContext::arrayType(const Type* element, const uint64_t* dims, uint64_t n)
{
    if (!element) return nullptr;
    // The caches hold one-dimensional types only; types with several lengths are found by name
    // further down.
    if (n == 1)
    {
        if (dims[0] == 0)
        {
            const auto known = m_dynamicArrayTypes.find(element);
            if (known != m_dynamicArrayTypes.end()) return known->second;
        }
        else
        {
            const auto known = m_fixedArrayTypes.find({element, dims[0]});
            if (known != m_fixedArrayTypes.end()) return known->second;
        }
    }
    const std::string own = element->name().isNull() ? std::string() : element->name().str();
    // A name with a space is put in brackets so that the suffix applies to all of it: element "a
    // b" with length 4 becomes "(a b)[4]".
    std::string text = own.find(' ') == std::string::npos ? own : "(" + own + ")";
    text += "[";
    bool anyZero = false;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (i) text += ",";
        if (dims[i])
            text += std::to_string(dims[i]);
        else
            anyZero = true;
    }
    text += "]";
    // A 0 is allowed only as the single length; lengths 3 and 0 would have given "T[3,]".
    if (n > 1 && anyZero) return nullptr;
    const bool dynamic = n == 1 && anyZero;
    // The array type lives in its element's scope, so the search here and addSymbol below must use
    // the same one.
    Symbol* scope = element->scope() ? element->scope() : globalModule();
    const Name name = lookupName(text);
    if (!name.isNull())
    {
        Symbol* head = scope->findSymbol(name);
        // The kind is checked as well as the name, since another symbol may carry the same text. A
        // type found this way is returned without being entered in a cache.
        if (dynamic)
        {
            if (auto* known = firstOfKind<DynamicArrayType>(head)) return known;
        }
        else if (auto* known = firstOfKind<FixedArrayType>(head))
            return known;
    }
    // Both refusals come before anything is made, so a failed request leaves the scope and the
    // caches unchanged.
    if (!DynamicArrayType::holds(element)) return nullptr;
    if (!dynamic && !fixedArrayFits(element, dims, n)) return nullptr;
    const ArchivingPaused paused(this);
    if (dynamic)
    {
        auto* type = new DynamicArrayType(this, text.c_str(), nullptr, element, int(n));
        m_dynamicArrayTypes[element] = type;
        scope->addSymbol(type);
        return type;
    }
    auto* type = new FixedArrayType(this, text.c_str(), nullptr, element, dims, n);
    // Same condition as the lookup at the top; without it a type with several lengths would be
    // cached under its first length alone.
    if (n == 1) m_fixedArrayTypes[{element, dims[0]}] = type;
    scope->addSymbol(type);
    return type;
}

} // namespace Qz
