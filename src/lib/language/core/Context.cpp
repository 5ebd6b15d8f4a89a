#include "core/Context.h"

#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/ListType.h"
#include "core/StructType.h"
#include "core/Symbol.h"
#include "core/TupleType.h"
#include "core/UnresolvedType.h"
#include "exec/BorrowedThread.h"
#include "exec/StructuralFunctions.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "modules/Module.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <lattix/tokenize.h>
#include <new>

namespace Qz {

namespace {

bool s_showConstructed = false;

std::atomic<uint32_t> s_contextsMade{0};

// Longer texts are cut to this many bytes less one.
constexpr size_t diagnosticBufferSize = 1024;

__attribute__((format(printf, 3, 0))) void report(std::ostream& out, const char* prefix, const char* format,
                                                  va_list args)
{
    char text[diagnosticBufferSize];
    std::vsnprintf(text, sizeof text, format, args);
    out << prefix << text;
}

} // namespace

static_assert(sizeof(Context::SourceRecord) == 16, "a source record is 16 bytes");

Context::Context(const char* first, const char* second)
    : m_input(&std::cin), m_output(&std::cout), m_error(&std::cerr), m_serial(++s_contextsMade),
      m_globalModule(nullptr),
      m_emptyFunctionType(nullptr), m_debugMatching(false),
      m_archiving(false), m_annotate(false), m_uniqueNameCounter(0), m_unresolvedType(nullptr), m_nilType(nullptr), m_boolType(nullptr),
      m_exceptionClass(nullptr), m_dynamicCast(nullptr), m_assignAsReference(nullptr)
{
    GarbageCollector::init();
    m_secondName = internName(second ? second : "");
    m_firstName = internName(first ? first : "");
    // The root scope: the module with the empty name.
    m_globalModule = new Module(this, "");
    m_emptyFunctionType = new FunctionType(this, "(;)");
    m_globalModule->addSymbol(m_emptyFunctionType);
    m_assignAsReference = new AssignAsReference(this);
    m_globalModule->addSymbol(m_assignAsReference);
    const bool archiving = m_archiving;
    m_archiving = false;
    m_unresolvedType = new UnresolvedType(this);
    auto* dereference = new UnresolvedDereference(this);
    m_placeholders = {new UnresolvedCall(this),
                      new UnresolvedCast(this),
                      new UnresolvedConstructor(this),
                      new UnresolvedReference(this),
                      dereference,
                      new UnresolvedStackReference(this),
                      new UnresolvedStackDereference(this),
                      new UnresolvedMemberReference(this),
                      new UnresolvedMemberCall(this),
                      new UnresolvedDeclaration(this),
                      new UnresolvedAssignment(this)};
    for (UnresolvedSymbol* placeholder : m_placeholders)
        if (placeholder != dereference) m_globalModule->addSymbol(placeholder);
    m_archiving = archiving;
}

Context::~Context() { delete m_globalModule; }

void Context::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(*m_error, "ERROR: ", format, args);
    va_end(args);
}

void Context::warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(*m_error, "WARNING: ", format, args);
    va_end(args);
}

void Context::output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(*m_output, "INFO: ", format, args);
    va_end(args);
}

void Context::parseFile(Process* process, const char* path)
{
    std::ifstream in(path);
    if (!in) throw FileOpenErrorException(nullptr);
    parseStream(process, in, path);
}

void Context::parseStdin(Process* process, const char* sourceName)
{
    parseStream(process, std::cin, sourceName ? sourceName : "Standard Input");
}

TypedValue Context::evalFunction(Process* process, const Function* function, Thread::ValueVector& args)
{
    const BorrowedThread thread(process);
    TypedValue result;
    result.value = thread->call(function, args, true);
    result.type = function->returnType();
    return result;
}

Signature* Context::internSignature(Signature* signature) const
{
    signature->resolve(this);
    if (!signature->isResolved()) throw UnresolvedSignatureException(nullptr);
    if (auto* known = m_signatures.find(signature))
    {
        if (known->value != signature) signature->~Signature();
        return known->value;
    }
    return m_signatures.add(signature)->value;
}

FunctionType* Context::functionType(const char* text)
{
    std::vector<std::string> tokens;
    lattix::tokenize(tokens, text, "(,;) \t\r\n");
    auto* signature = new Signature;
    for (const std::string& token : tokens)
    {
        const Name name = lookupName(token);
        if (name.isNull()) throw InconsistantSignatureException(nullptr);
        signature->push_back(name);
    }
    return functionType(internSignature(signature));
}

FunctionType* Context::functionType(const Signature* signature)
{
    if (!signature->isResolved()) return nullptr;
    const GCString text = signature->functionTypeName();
    const Name name = lookupName(std::string_view(text.data(), text.size()));
    if (!name.isNull())
        if (Symbol* head = m_globalModule->findSymbol(name))
            for (Symbol* s = head; s; s = s->nextOverload())
                if (auto* type = dynamic_cast<FunctionType*>(s)) return type;
    auto* type = new FunctionType(this, text.c_str(), signature);
    m_globalModule->addSymbol(type);
    return type;
}

template <typename Make>
auto Context::outsideArchive(Make make)
{
    const bool archiving = m_archiving;
    m_archiving = false;
    try
    {
        auto made = make();
        m_archiving = archiving;
        return made;
    }
    catch (...)
    {
        m_archiving = archiving;
        throw;
    }
}

namespace {

// The first symbol of the kind in the scope's chain of that name.
template <typename Kind>
Kind* firstOfKind(const Symbol* scope, Name name)
{
    if (name.isNull()) return nullptr;
    for (Symbol* s = scope->findSymbol(name); s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<Kind*>(s)) return kind;
    return nullptr;
}

} // namespace

TupleType* Context::tupleType(const std::vector<const Type*>& elements)
{
    return outsideArchive([&] {
        std::string text = "(";
        for (size_t i = 0; i < elements.size(); ++i)
            text += (i ? "," : "") + elements[i]->fullyQualifiedName().str();
        text += ")";
        if (TupleType* known = firstOfKind<TupleType>(m_globalModule, internName(text))) return known;
        auto* type = new TupleType(this, text.c_str(), elements);
        m_globalModule->addSymbol(type);
        return type;
    });
}

ListType* Context::listType(const Type* element)
{
    return outsideArchive([&] {
        const std::string text = "[" + element->fullyQualifiedName().str() + "]";
        if (ListType* known = firstOfKind<ListType>(m_globalModule, lookupName(text))) return known;
        if (!ListType::canHold(element))
        {
            error("a list of \"%s\" cannot hold its elements: they have no value\n", text.c_str());
            throw UnimplementedFeatureException(nullptr);
        }
        auto* type = new ListType(this, text.c_str(), element);
        m_globalModule->addSymbol(type);
        return type;
    });
}

StructType* Context::structType(Symbol* scope, const char* name,
                                const std::vector<std::pair<std::string, const Type*>>& fields)
{
    return outsideArchive([&] {
        Symbol* into = scope ? scope : m_globalModule;
        if (StructType* known = firstOfKind<StructType>(into, internName(name))) return known;
        auto* type = new StructType(this, name, fields);
        into->addSymbol(type);
        return type;
    });
}

Name Context::uniqueName(const Symbol*, const char* prefix)
{
    for (;;)
    {
        char number[24];
        std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(++m_uniqueNameCounter));
        const std::string text = std::string(prefix) + number;
        if (lookupName(text).isNull()) return internName(text);
    }
}

void Context::popSourceRecord()
{
    if (m_recordStack.empty()) return;
    m_currentRecord = m_recordStack.back();
    m_recordStack.pop_back();
}

void Context::symbolConstructed(const Symbol* symbol)
{
    if (symbol && (s_showConstructed || (m_annotate && m_archiving))) m_symbolRecords[symbol] = m_currentRecord;
}

void Context::symbolDestroyed(const Symbol* symbol) { m_symbolRecords.erase(symbol); }

void Context::setShowConstructed(bool on) { s_showConstructed = on; }

const Context::SourceRecord* Context::sourceRecordOfSymbol(const Symbol* symbol) const
{
    auto entry = m_symbolRecords.find(symbol);
    return entry == m_symbolRecords.end() ? nullptr : &entry->second;
}

const Context::SourceRecord* Context::sourceRecordOfNode(const Node* node) const
{
    auto entry = m_nodeRecords.find(node);
    return entry == m_nodeRecords.end() ? nullptr : &entry->second;
}

void Context::symbolsRecordedFrom(Name source, std::vector<std::pair<const Symbol*, SourceRecord>>& out) const
{
    for (const auto& [symbol, record] : m_symbolRecords)
        if (record.file == source) out.emplace_back(symbol, record);
}

void* Context::operator new(size_t bytes)
{
    GarbageCollector::registerCurrentThread();
    void* p = GC_MALLOC_UNCOLLECTABLE(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Context::operator delete(void* p) { GC_FREE(p); }

void Context::separateName(Name name, std::vector<Name>& parts) const
{
    if (m_globalModule->findSymbol(name))
    {
        parts.push_back(name);
        return;
    }
    const char* text = name.c_str();
    const size_t length = name.size();
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == '.')
        {
            if (i > start) parts.push_back(internName(std::string_view(text + start, i - start)));
            start = i + 1;
        }
    }
}

std::string Context::encodeName(Name name) const
{
    static const struct
    {
        char byte;
        const char* word;
    } words[] = {{' ', "_"},       {'!', "Bang_"},    {'"', "Quote_"},   {'#', "Pound_"},  {'$', "Dollar_"},
                 {'%', "PCent_"},  {'&', "Amp_"},     {'\'', "SQuote_"}, {'(', "BParen_"}, {')', "EParen_"},
                 {'*', "Star_"},   {'+', "Plus_"},    {',', "Comma_"},   {'-', "Minus_"},  {'.', "__"},
                 {'/', "Slash_"},  {':', "Colon_"},   {';', "SColon_"},  {'<', "LT_"},     {'=', "EQ_"},
                 {'>', "GT_"},     {'?', "QMark_"},   {'@', "At_"},      {'[', "BSB_"},    {'\\', "BSlash_"},
                 {']', "ESB_"},    {'^', "Caret_"},   {'`', "Tick_"},    {'{', "BCB_"},    {'|', "Pipe_"},
                 {'}', "ECB_"},    {'~', "Tilde_"}};
    std::string out;
    const char* text = name.c_str();
    for (size_t i = 0, n = name.size(); i < n; ++i)
    {
        const char* word = nullptr;
        for (const auto& w : words)
            if (w.byte == text[i]) word = w.word;
        if (word)
            out += word;
        else
            out += text[i];
    }
    return out;
}

} // namespace Qz
