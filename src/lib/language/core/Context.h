#ifndef QZ_CORE_CONTEXT_H
#define QZ_CORE_CONTEXT_H

#include "core/Bindings.h"
#include "core/HashTable.h"
#include "core/Name.h"
#include "core/NamePool.h"
#include "core/Signature.h"
#include "core/UnresolvedSymbol.h"
#include "exec/Collector.h"
#include "exec/Thread.h"
#include "exec/Value.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qz {

class AssignAsReference;
class Class;
class Exception;
class Function;
class FunctionType;
class ListType;
class Module;
class StructType;
class TupleType;
class Node;
class Object;
class Process;
class Symbol;
class Type;

// The root object of one language world: the name pool, the global scope
// every qualified name starts from, the streams diagnostics go to and where
// symbols were declared. Abstract: the language context supplies the built-in
// types, parsing and what it needs of the compiler.
class Context
{
  public:
    Context(const char* first, const char* second);
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Contexts hold collected memory, so the collector scans them wherever
    // they are allocated; delete frees them.
    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    // How the winner of overload resolution matched, so that the compiler
    // knows whether to swap arguments, fill optional ones or specialise.
    enum MatchType : int
    {
        ExactMatch = 1,
        CommutativeMatch = 2,
        CastMatch = 3,
        ArgumentCountMatch = 4,
        PolymorphicMatch = 5,
    };

    // A candidate of overload resolution with its scores, one per declared
    // parameter: 0 same type, 1 a match or a lossless conversion, 2 a lossy
    // conversion, 4 a pattern. The total adds the count of non-zero scores.
    struct ScoredFunction
    {
        ScoredFunction(const Function* candidate, const std::vector<int>& argumentScores,
                       const Bindings& boundTypes);
        void computeTotalScore();
        // A higher total first: a sort orders candidates from the worst to the best.
        bool operator<(const ScoredFunction& other) const { return totalScore > other.totalScore; }

        const Function* function;
        std::vector<int> scores;
        Bindings bindings;
        // Empty, or {1, 0} when the two arguments matched swapped.
        std::vector<size_t> argumentOrder;
        int totalScore = -1;
    };

    // A position in a source: the file, a 16-bit line and a 16-bit column.
    struct SourceRecord
    {
        Name file;
        uint16_t line = 0;
        uint16_t column = 0;
    };

    // Diagnostics: printf-style, cut to 1023 characters, written without an
    // added newline as "ERROR: " or "WARNING: " and the text to the error
    // stream, or "INFO: " and the text to the output stream. The format must
    // be a literal; script text goes in as an argument ("%s").
    virtual void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void output(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Modules whose names compiled text may use unqualified.
    using ModuleList = std::vector<const Module*, GCAllocator<const Module*>>;

    // Compile text (a file) into the process, a new one when null, and run
    // its tree: the result, or a thrown TypedValue for an uncaught language
    // exception. ParseSyntaxException after reported compile errors.
    virtual TypedValue evalText(const char* text, const char* sourceName, Process* process,
                                const ModuleList& modules) = 0;
    virtual TypedValue evalFile(const char* path, Process* process, const ModuleList& modules) = 0;
    // Compiles a stream into the process without running it.
    virtual void parseStream(Process* process, std::istream& in, const char* sourceName) = 0;
    // The type the text names, or null.
    virtual const Type* parseType(const char* text, Process* process) = 0;
    // A language exception object made from a native run-time error.
    virtual Object* exceptionObject(Exception& e) = 0;

    // The best candidate for arguments of the given types, or null (the kind
    // is then left as it was); among equal scores the first listed wins.
    virtual const Function* matchFunction(const std::vector<const Function*>& candidates,
                                          const std::vector<const Type*>& argTypes, Bindings& bindings,
                                          MatchType& kind) const;
    // matchFunction, with a polymorphic winner replaced by its specialisation
    // for the types it matched (the kind is then ExactMatch). The compiler
    // chooses overloads through this one.
    virtual const Function* matchSpecializedFunction(Process* process, Thread* thread,
                                                     const std::vector<const Function*>& candidates,
                                                     const std::vector<const Type*>& argTypes, MatchType& kind);
    // The function's specialisation for the bindings, made next to it; the
    // function itself when none can be made.
    const Function* specializeFunction(Process* process, Thread* thread, const Bindings& bindings,
                                       const Function* function);
    // The score of one argument type against a declared parameter type; -1 for none.
    int score(const Function* function, Bindings& bindings, const Type* param, const Type* arg) const;
    // The scores of one candidate; false rejects it.
    bool scoreArgs(std::vector<int>& scores, Bindings& bindings, const Function* function,
                   const std::vector<const Type*>& argTypes) const;
    // The implicit conversion from one type to another: a cast function named
    // like the target, or the dynamic cast between related classes and from a
    // class to an interface; null for none.
    const Function* findCast(const Type* from, const Type* to) const;

    // The caller keeps the streams; standard input, output and error at first.
    void setInput(std::istream& in) { m_input = &in; }
    void setOutput(std::ostream& out) { m_output = &out; }
    void setError(std::ostream& err) { m_error = &err; }
    std::istream& inputStream() const { return *m_input; }
    std::ostream& outputStream() const { return *m_output; }
    std::ostream& errorStream() const { return *m_error; }

    // parseStream over a file; FileOpenErrorException when it cannot be opened.
    void parseFile(Process* process, const char* path);
    // parseStream over standard input, named "Standard Input" unless a name is given.
    void parseStdin(Process* process, const char* sourceName = nullptr);
    // Calls a function on a new application thread of the process; the
    // arguments come back as the function left them.
    TypedValue evalFunction(Process* process, const Function* function, Thread::ValueVector& args);

    Name internName(std::string_view text) const { return m_namePool.intern(text); }
    Name internName(const char* text) const { return m_namePool.intern(text); }
    Name internName(const std::string& text) const { return m_namePool.intern(text); }
    Name lookupName(std::string_view text) const { return m_namePool.lookup(text); }
    const NamePool& namePool() const { return m_namePool; }

    // The parts of a dotted name: the whole name when the global module holds
    // a symbol of exactly that name, otherwise the non-empty runs between dots.
    void separateName(Name name, std::vector<Name>& parts) const;
    // The name as text usable inside generated identifiers.
    std::string encodeName(Name name) const;
    // The prefix followed by the next number of the context's counter, in
    // hexadecimal, that makes a text not yet interned. One counter serves
    // every scope and prefix.
    Name uniqueName(const Symbol* scope, const char* prefix);

    Symbol* globalModule() const { return m_globalModule; }
    // This context's number, which no other context of the process has had:
    // symbols record it, so that a symbol of a deleted context cannot pass
    // for one of a context made later at the same address.
    uint32_t serial() const { return m_serial; }

    // The one signature of the context equal to the given one, which is
    // resolved first (UnresolvedSignatureException when it cannot be) and
    // emptied when an equal one is known already.
    Signature* internSignature(Signature* signature) const;
    // The function type of a name of the form "(return;arg,arg)", whose names
    // must all have been interned (InconsistantSignatureException otherwise).
    FunctionType* functionType(const char* text);
    // The function type of a resolved signature, made and added to the global
    // module on first use; null for an unresolved signature.
    FunctionType* functionType(const Signature* signature);
    // "(;)": the type of a function whose overload is not chosen yet.
    FunctionType* emptyFunctionType() const { return m_emptyFunctionType; }
    // The tuple type "(int,float)" of the element types, made and added to
    // the global module on first use.
    TupleType* tupleType(const std::vector<const Type*>& elements);
    // The list type "[int]" of the element type, made and added to the global
    // module on first use; UnimplementedFeatureException for an element type
    // without values (void).
    ListType* listType(const Type* element);
    // The struct type of that name in the scope (the global module when
    // null): the one already there, whatever its fields, or a new one.
    StructType* structType(Symbol* scope, const char* name,
                           const std::vector<std::pair<std::string, const Type*>>& fields);

    bool archiving() const { return m_archiving; }
    void setArchiving(bool on) { m_archiving = on; }
    bool annotate() const { return m_annotate; }
    void setAnnotate(bool on) { m_annotate = on; }
    // Overload resolution prints its ranking while set.
    bool debugMatching() const { return m_debugMatching; }
    void setDebugMatching(bool on) { m_debugMatching = on; }
    // For the users of the context; nothing in it takes the lock.
    std::mutex& mutex() { return m_mutex; }

    // Where the compiler or a loader is; a loader saves it while it reads a
    // module and restores it afterwards.
    SourceRecord& currentSourceRecord() { return m_currentRecord; }
    void pushSourceRecord() { m_recordStack.push_back(m_currentRecord); }
    void popSourceRecord();
    // Names a source in the current record, at line 0, column 0, for as long
    // as it is read; the outer record comes back however the reading ends.
    class ReadingSource
    {
      public:
        ReadingSource(Context* context, const std::string& source) : m_context(context)
        {
            context->pushSourceRecord();
            context->currentSourceRecord() = {context->internName(source), 0, 0};
        }
        ~ReadingSource() { m_context->popSourceRecord(); }
        ReadingSource(const ReadingSource&) = delete;
        ReadingSource& operator=(const ReadingSource&) = delete;

      private:
        Context* m_context;
    };

    // Every symbol constructor reports here: the symbol gets the current
    // record while annotating for an archive, or always while the switch is on.
    void symbolConstructed(const Symbol* symbol);
    void symbolDestroyed(const Symbol* symbol);
    static void setShowConstructed(bool on);
    // The record, or null.
    const SourceRecord* sourceRecordOfSymbol(const Symbol* symbol) const;
    const SourceRecord* sourceRecordOfNode(const Node* node) const;
    // Every symbol whose record names that source, with its record.
    void symbolsRecordedFrom(Name source, std::vector<std::pair<const Symbol*, SourceRecord>>& out) const;

    // The placeholder symbol of that kind, made with the context.
    template <typename Kind>
    const Kind* placeholder() const
    {
        for (const UnresolvedSymbol* symbol : m_placeholders)
            if (const auto* kind = dynamic_cast<const Kind*>(symbol)) return kind;
        return nullptr;
    }
    // "type*": the type of placeholder nodes, made with the context.
    const Type* unresolvedType() const { return m_unresolvedType; }
    // Types the language context creates and the engine reads.
    const Type* nilType() const { return m_nilType; }
    const Type* boolType() const { return m_boolType; }
    // The class "exception", whose objects try and catch handle.
    const Class* exceptionClass() const { return m_exceptionClass; }
    // The conversion between classes and to interfaces, made by the language context.
    const Function* dynamicCastFunction() const { return m_dynamicCast; }
    // Assignment of objects through references, "=", in the global module.
    const AssignAsReference* assignAsReference() const { return m_assignAsReference; }

  protected:
    void setNilType(const Type* type) { m_nilType = type; }
    void setBoolType(const Type* type) { m_boolType = type; }
    void setExceptionClass(const Class* type) { m_exceptionClass = type; }
    void setDynamicCastFunction(const Function* function) { m_dynamicCast = function; }

  private:
    // Runs the factory with the archive flag cleared, restoring it after.
    template <typename Make>
    auto outsideArchive(Make make);

    template <typename Key>
    using RecordMap = std::map<Key, SourceRecord, std::less<Key>, GCAllocator<std::pair<const Key, SourceRecord>>>;

    std::istream* m_input;
    std::ostream* m_output;
    std::ostream* m_error;
    const uint32_t m_serial;
    mutable NamePool m_namePool;
    Name m_firstName;
    Name m_secondName;
    Symbol* m_globalModule;
    FunctionType* m_emptyFunctionType;
    mutable HashTable<Signature*, SignatureTraits> m_signatures;
    bool m_debugMatching;
    bool m_archiving;
    bool m_annotate;
    RecordMap<const Symbol*> m_symbolRecords;
    RecordMap<const Node*> m_nodeRecords;
    SourceRecord m_currentRecord;
    std::vector<SourceRecord, GCAllocator<SourceRecord>> m_recordStack;
    std::mutex m_mutex;
    uint64_t m_uniqueNameCounter;
    const Type* m_unresolvedType;
    std::vector<UnresolvedSymbol*, GCAllocator<UnresolvedSymbol*>> m_placeholders;
    const Type* m_nilType;
    const Type* m_boolType;
    const Class* m_exceptionClass;
    const Function* m_dynamicCast;
    AssignAsReference* m_assignAsReference;
};

} // namespace Qz

#endif
