#ifndef QZ_COMPILER_QZLANGCONTEXT_H
#define QZ_COMPILER_QZLANGCONTEXT_H

#include "core/Context.h"
#include "exec/Collector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Qz {

class BoolType;
class ByteType;
class CharType;
class DoubleType;
class DynamicArrayType;
class ExceptionType;
class FixedArrayType;
class FixedFrameBlock;
class FloatType;
class Function;
class HalfType;
class Int64Type;
class IntType;
class MathModule;
class MathUtilModule;
class NilType;
class NoOp;
class ObjectInterface;
class OpaqueType;
class PatternBlock;
class RegexType;
class ReturnFromFunction;
class ShortType;
class SimpleBlock;
class StringType;
class TypePattern;
class VariantMatch;
class VoidType;

// The language context a host makes once: its constructor fills the global
// module with the built-in types, type patterns and internal functions, in an
// order where each may name what came before, and it makes every array type.
// The dynamic cast, the nil and bool types and the exception class are also
// reachable through the base context's accessors. The runtime module's name
// type is no opaque type, so nameHandleType stays null.
class QzLangContext : public Context
{
  public:
    QzLangContext(const char* name, const char* secondName);
    ~QzLangContext() override;

    // Compilation and evaluation of source text. Each call is one
    // compilation with its own assembler; a process made here is ended after
    // a completed run (not when an uncaught exception leaves, whose object
    // may still be read).
    TypedValue evalText(const char* text, const char* sourceName, Process* process,
                        const ModuleList& modules) override;
    TypedValue evalFile(const char* path, Process* process, const ModuleList& modules) override;
    void parseStream(Process* process, std::istream& in, const char* sourceName) override;
    const Type* parseType(const char* text, Process* process) override;

    // A language exception object of the exception class with the error's
    // message (its class name when the message is empty) and its frames.
    Object* exceptionObject(Exception& e) override;

    // The array type of the element type: a single length 0 gives the
    // dynamic array "T[]", non-zero lengths the fixed array "T[4,4]". Null
    // for several lengths with a 0 among them, for element types whose
    // values arrays cannot hold (void, type patterns) and for fixed arrays
    // whose element count or byte size needs more than 31 bits.
    Type* arrayType(const Type* element, uint64_t n, ...);
    Type* arrayType(const Type* element, const uint64_t* dims, uint64_t n);
    template <typename Allocator>
    Type* arrayType(const Type* element, const std::vector<uint64_t, Allocator>& dims)
    {
        return arrayType(element, dims.data(), dims.size());
    }

    // Internal functions.
    NoOp* noOpFunction = nullptr;
    SimpleBlock* statementListFunction = nullptr;
    PatternBlock* patternBlockFunction = nullptr;
    FixedFrameBlock* frameBlockFunction = nullptr;
    ReturnFromFunction* returnValueFunction = nullptr;
    ReturnFromFunction* returnVoidFunction = nullptr;
    VariantMatch* caseFunction = nullptr;
    TypePattern* matchAnyTypePattern = nullptr;

    // Types.
    NilType* nilType = nullptr;
    VoidType* voidType = nullptr;
    BoolType* boolType = nullptr;
    IntType* intType = nullptr;
    Int64Type* int64Type = nullptr;
    ShortType* shortType = nullptr;
    FloatType* floatType = nullptr;
    DoubleType* doubleType = nullptr;
    HalfType* halfType = nullptr;
    CharType* charType = nullptr;
    ByteType* byteType = nullptr;
    StringType* stringType = nullptr;
    FixedArrayType* float4ArrayType = nullptr;
    FixedArrayType* float3ArrayType = nullptr;
    FixedArrayType* float2ArrayType = nullptr;
    ObjectInterface* objectInterface = nullptr;
    DynamicArrayType* charArrayType = nullptr;
    ExceptionType* exceptionType = nullptr;

    // Built-in modules.
    MathModule* mathModule = nullptr;
    MathUtilModule* mathUtilModule = nullptr;

    // The structural functions of partial application.
    Function* curryFunction = nullptr;
    Function* partialApplyFunction = nullptr;
    Function* partialEvalFunction = nullptr;

    RegexType* regexType = nullptr;
    const Type* vec4fType = nullptr;
    const Type* vec3fType = nullptr;
    const Type* vec2fType = nullptr;
    // The runtime module's handle types.
    OpaqueType* nameHandleType = nullptr;
    OpaqueType* symbolHandleType = nullptr;
    OpaqueType* typeSymbolHandleType = nullptr;
    OpaqueType* functionSymbolHandleType = nullptr;

    // True only while parseType parses: a compilation unit then stores its
    // type in parsedType instead of setting a process root.
    bool typeParseMode = false;
    Type* parsedType = nullptr;

    // Makes a stream the context's input until it goes out of scope.
    class PushInputStream
    {
      public:
        PushInputStream(Context* context, std::istream& in) : m_context(context), m_saved(&context->inputStream())
        {
            context->setInput(in);
        }
        ~PushInputStream() { restore(); }
        void restore() { m_context->setInput(*m_saved); }
        PushInputStream(const PushInputStream&) = delete;
        PushInputStream& operator=(const PushInputStream&) = delete;

      private:
        Context* m_context;
        std::istream* m_saved;
    };

  private:
    void build();
    // Parses the context's input (already pushed) into the process and runs
    // the root this compilation set.
    TypedValue compileAndRun(const char* sourceName, Process* process, bool ownsProcess,
                             const ModuleList& modules, PushInputStream& input);

    template <typename Key, typename Value>
    using Cache = std::map<Key, Value, std::less<Key>, GCAllocator<std::pair<const Key, Value>>>;

    Cache<const Type*, DynamicArrayType*> m_dynamicArrayTypes;
    Cache<std::pair<const Type*, uint64_t>, FixedArrayType*> m_fixedArrayTypes;
};

} // namespace Qz

#endif
