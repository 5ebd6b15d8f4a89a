/*
 * Rebuilds the declarations, function bodies and objects of a compiled module inside a context,
 * moving through the archive bytes once, front to back. Types and scopes are declared first, then
 * signatures, variables and class members, then aliases, union alternatives and bodies, so that
 * each step can name what earlier ones made. NodeAssembler keeps the scope stack, while m_current,
 * m_pass and m_function say which symbol, pass and function the shared readers are working on. An
 * object is met first as an id, which waits in a list until the objects at the end of the archive
 * have been read. The module's initialisation functions run last, after the reader has released
 * its tables and turned the collector on.
 */
#include "modules/ArchiveReader.h"

#include "compiler/NodeAssembler.h"
#include "compiler/QzLangContext.h"
#include "core/Alias.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/Signature.h"
#include "core/SymbolTable.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/BorrowedThread.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/Node.h"
#include "exec/NodePrinter.h"
#include "exec/Object.h"
#include "exec/PartialApplicationFunctions.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "modules/ArchiveExpression.h"
#include "modules/Module.h"
#include "types/OpaqueType.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <iostream>

namespace Qz {
namespace Archive {

namespace {

// The smallest encodings, for counts checked against the bytes left.
constexpr size_t unitBytes = 6;      // OpScope, a name id, a kind op
constexpr size_t parameterBytes = 9; // two name ids and the has-default byte
// The shortest expression is OpNoOp, a lone op byte, so an argument count is refused once it
// exceeds the bytes left.
constexpr size_t expressionBytes = 1;

// The attribute bits a function defined in the language may carry; the
// others (native, data node, per-node function...) would make the engine
// look for code an archive cannot hold.
constexpr unsigned languageAttributes = Function::AttrOperator | Function::AttrCommutative | Function::AttrCast |
                                        Function::AttrLossy | Function::AttrPure | Function::AttrNoSideEffects |
                                        Function::AttrNotNative | Function::AttrLambda | Function::AttrPureIfArgsPure |
                                        Function::AttrUnstored;

// One name can stand for several overloaded symbols of different kinds, so the whole chain is
// walked from its first overload. A null symbol gives null, which lets callers pass a failed
// lookup straight in.
template <typename Kind> Kind* firstOf(Symbol* symbol)
{
    for (Symbol* s = symbol ? symbol->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<Kind*>(s)) return kind;
    return nullptr;
}

// A name a declaration of a class, union or namespace may have: a type of
// that name must not pass for a type made from a type expression.
bool isIdentifier(Name name)
{
    // The loop below would accept an empty name, so it is refused first.
    if (name.size() == 0) return false;
    // "Pair_2" passes, while "a.b" and "int[]" stop at the dot and the bracket. The cast matters
    // because isalnum is undefined for negative char values.
    for (const char* p = name.c_str(); *p; ++p)
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) return false;
    return true;
}

// A type a variable or parameter may be declared with: one whose values
// travel, or a class, interface or union, whose variables hold objects.
bool holdsValues(const Type* type)
{
    // Wider than the rule for class members: readPartialClass asks for a value form alone, while
    // here a class, interface or union is enough even when it has none.
    return valueForm(type) != ValueForm::None || dynamic_cast<const Class*>(type) ||
           dynamic_cast<const Interface*>(type) || dynamic_cast<const VariantType*>(type);
}

bool isInitFunction(const Function* function)
{
    const Name name = function->name();
    // At least seven characters are asked for but only six compared, so "__init" alone does not
    // count and "__init0" does. The null test comes first because the other two use the name's
    // text.
    return !name.isNull() && name.size() >= 7 && std::strncmp(name.c_str(), "__init", 6) == 0;
}

} // namespace

Reader::Reader(Process* process, Context* context) : m_process(process), m_context(context)
{
    // Until the read is over, new nodes and objects may be reachable only through this reader's
    // own lists, so nothing may be collected before runInitFunctions or the destructor turns the
    // collector on again.
    GarbageCollector::disable();
}

Reader::~Reader()
{
    // runInitFunctions clears the flag when it enables the collector, so the destructor enables it
    // only for a read that stopped earlier or never started.
    if (m_collectorOff) GarbageCollector::enable();
}

// Does not return. Functions such as findFunction and functionOfType end in a call to it with no
// return value after, and callers use pointers unchecked once the test before it has passed.
void Reader::fail(const std::string& line)
{
    if (!line.empty()) std::cout << line << std::endl;
    throw ArchiveReadFailureException(nullptr);
}

// Counts nested declarations; readPartial and readFull pair it with leave(). The limit keeps
// deeply nested input from exhausting the native stack through recursion. Expressions carry their
// own depth argument against the same limit. An exception skips leave(), which does no harm
// because the whole read is given up.
void Reader::enter()
{
    if (++m_depth > maximumExpressionDepth()) fail();
}

// With 40 bytes left and 9-byte items a count of 4 passes and 5 is refused. Checking before use
// keeps a huge count from driving a reserve or a long loop. The narrowing loses nothing, as the
// count was read from 32 bits.
uint32_t Reader::readCount32(size_t minimumItemBytes) { return uint32_t(m_in->count(m_in->u32(), minimumItemBytes)); }

uint64_t Reader::readCount(size_t minimumItemBytes) { return m_in->count(m_in->u64(), minimumItemBytes); }

// An id is a zero-based index into the table filled by readNameTable: with three names, 0 to 2 are
// valid and 3 fails.
Name Reader::readNameId()
{
    const uint32_t id = m_in->u32();
    if (id >= m_names.size()) fail();
    return m_names[id];
}

// Turns an archived id into the object, checked against the type of the place that will hold it.
// Usable only once readObjects has filled m_objects, whose slot 0 is reserved so that id 0 can
// mean nil.
Object* Reader::objectOfId(uint64_t id, const Type* expected)
{
    if (id == 0) return nullptr;
    if (id >= m_objects.size()) fail();
    Object* object = m_objects[size_t(id)];
    // The place's own type; a class derived from the place's class; an
    // alternative of the place's union.
    const auto* wanted = dynamic_cast<const Class*>(expected);
    const auto* actual = dynamic_cast<const Class*>(object->type);
    const auto* tag = dynamic_cast<const VariantTagType*>(object->type);
    const bool fits = object->type == expected || (wanted && actual && actual->isA(wanted)) ||
                      (tag && dynamic_cast<const VariantType*>(expected) && tag->scope() == expected);
    // Without this test an object of an unrelated class could land in a typed place, and later
    // field accesses would use the wrong layout.
    if (!fits) fail();
    return object;
}

// Runs the whole read. The byte source and the assembler are locals that the members only point
// to, so the other methods work only while this call is active.
void Reader::read(const char* data, size_t size)
{
    ByteSource in(data, size);
    m_in = &in;
    NodeAssembler assembler(m_context, m_process, nullptr);
    // Object constants get their data only in fixObjectIds. Reducing constants while the tree is
    // being built could evaluate a node that is still empty.
    assembler.setReduceConstants(false);
    assembler.setAllowUnresolved(false);
    m_assembler = &assembler;
    // A module this read made would otherwise stand half-declared in the way
    // of the next directory's copy.
    const auto forget = [this] {
        // Undone newest first, so a nested module leaves its parent's table before the parent
        // itself is removed. Modules that existed before the read are not in the list and stay.
        for (auto it = m_modulesCreated.rbegin(); it != m_modulesCreated.rend(); ++it)
            if (Symbol* scope = (*it)->scope(); scope && scope->table()) scope->table()->removeSingle(*it);
        m_modulesCreated.clear();
    };
    try
    {
        readDeclarations(size);
    }
    catch (const ArchiveUnknownFormatException&)
    {
        // Kept apart from the next handler, which turns what it catches into a read failure, so
        // that a caller can tell a foreign or newer format from a damaged archive.
        forget();
        throw;
    }
    catch (const Exception&)
    {
        // Whatever the assembler refused in what the bytes asked of it.
        forget();
        throw ArchiveReadFailureException(nullptr);
    }
    catch (...)
    {
        // Anything outside the engine's own exceptions, such as std::bad_alloc, still has the new
        // modules removed but reaches the caller unchanged.
        forget();
        throw;
    }
    // Both point to locals of this call, so they are cleared before module code gets to run.
    m_assembler = nullptr;
    m_in = nullptr;
    // Outside the try block: the declarations are complete by now, so an exception from an
    // initialisation function reaches the caller as it is and the modules stay declared.
    runInitFunctions();
}

void Reader::readDeclarations(size_t size)
{
    ByteSource& in = *m_in;
    // The header is four 32-bit words. Shorter input is reported as an unknown format rather than
    // as a failed read.
    if (size < 16) throw ArchiveUnknownFormatException(nullptr);
    const uint32_t magic = in.u32();
    const uint32_t version = in.u32();
    // Older versions are accepted and newer ones refused: with the current number 1, versions 0
    // and 1 pass and 2 does not.
    if (magic != magicNumber() || version > fileVersionNumber()) throw ArchiveUnknownFormatException(nullptr);
    // The last two header words are read only to move the cursor to byte 16, where the name table
    // starts.
    in.u32();
    in.u32();
    // Names come first because everything after refers to them by index, and required modules come
    // before the units because scopes, types and functions in the units may live in them.
    readNameTable();
    readRequiredModules();
    // One count serves all three passes over the units.
    const uint32_t units = readCount32(unitBytes);
    // The archive holds the units again for each pass, so the cursor never goes back. Pass 0 makes
    // modules, namespaces, classes and unions; pass 1 adds bases, members, variables, constants
    // and function signatures, which can therefore name a type declared in a later unit.
    for (m_pass = 0; m_pass < 2; ++m_pass)
        for (uint32_t i = 0; i < units; ++i) readPartial();
    readDerivedTypes();
    for (uint32_t i = 0; i < units; ++i) readFull();
    readObjects();
    // Bytes left over mean that the readers and the input disagree about the layout, so the read
    // fails before any object is put in place.
    if (in.left() != 0) fail();
    fixObjectIds();
    // Printed after the ids are replaced, so that object constants in the bodies show their final
    // values.
    if (m_debug)
        for (const Function* function : m_functionsRead)
        {
            std::cout << "> " << *function << " -> ";
            if (function->body()) NodePrinter(function->body(), std::cout, NodePrinter::Prefix).traverse();
            std::cout << std::endl;
        }
}

// Works from its own copy of the list, since the clears below empty m_initFunctions along with the
// rest.
void Reader::runInitFunctions()
{
    // The declarations are in the context's tables now: release ours and run
    // the initialisation functions with the collector on.
    std::vector<Function*, GCAllocator<Function*>> init(m_initFunctions.begin(), m_initFunctions.end());
    m_names.clear();
    m_objects.clear();
    m_symbolsByName.clear();
    m_functionsRead.clear();
    m_functionsById.clear();
    m_bodiesRead.clear();
    m_constantsToFix.clear();
    m_defaultsToFix.clear();
    m_symbolicConstantsToFix.clear();
    m_initFunctions.clear();
    // Cleared together with the call below, so that the destructor does not enable the collector a
    // second time.
    m_collectorOff = false;
    GarbageCollector::enable();
    // Without a process, or with m_runInit off, the functions stay declared but are not called.
    // The collector is already on either way.
    if (!m_runInit || !m_process) return;
    // The order is that in which the bodies were finished, so an initialisation function nested in
    // another runs before the outer one.
    for (const Function* function : init)
    {
        BorrowedThread thread(m_process);
        Thread::ValueVector none;
        thread->call(function, none, false);
    }
}

void Reader::readNameTable()
{
    // The smallest name is an empty one, which is just its zero byte.
    const uint32_t count = readCount32(1);
    m_names.reserve(count);
    // Appended in file order without dropping duplicates, because the position in the vector is
    // the id used by the rest of the archive.
    for (uint32_t i = 0; i < count; ++i) m_names.push_back(m_context->internName(m_in->text()));
}

void Reader::readRequiredModules()
{
    const uint32_t count = readCount32(4);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Name name = readNameId();
        if (m_debug) std::cout << "> loading module " << name.str() << std::endl;
        Module::load(name, m_process, m_context);
    }
}

// Each top-level unit starts with the qualified name of the scope it belongs to; an empty name
// stands for the root.
void Reader::readScope()
{
    if (m_in->u8() != OpScope) fail();
    const Name name = readNameId();
    if (name.size() == 0)
    {
        m_assembler->popScopeToRoot();
        m_current = m_assembler->scope();
        return;
    }
    Symbol* scope = m_context->globalModule()->findSymbolByQualifiedName(name, true);
    if (!scope) fail("ERROR: failed to find scope: " + name.str());
    // Going back to the root first keeps one unit's scope from being stacked on the previous
    // unit's. The lookup above starts at the global module, so it does not depend on where the
    // last unit ended.
    m_assembler->popScopeToRoot();
    m_assembler->pushScope(scope, true);
    m_current = scope;
}

// Overloads share a qualified name, so a later one replaces an earlier one here. That is why
// readFunctionBody finds its function by id instead.
void Reader::record(Symbol* symbol) { m_symbolsByName[symbol->fullyQualifiedName().c_str()] = symbol; }

Symbol* Reader::lookUpChild(Name name) const
{
    Symbol* scope = m_assembler->scope();
    return scope ? scope->findSymbol(name) : nullptr;
}

// All three ops are optional. peek() leaves the byte in place, so when one is absent the same byte
// is tested for the next op and finally read as the node's own.
void Reader::readPositions()
{
    // Each at most once, in the order name, line, column; a position op
    // after these is taken for the node's own op and refused there.
    if (m_in->peek() == OpSourceName)
    {
        m_in->u8();
        m_assembler->setSourceName(readNameId().c_str());
    }
    if (m_in->peek() == OpSourceLine)
    {
        m_in->u8();
        m_assembler->setLine(m_in->u16());
    }
    if (m_in->peek() == OpSourceChar)
    {
        m_in->u8();
        m_assembler->setChar(m_in->u16());
    }
}

// Used in passes 0 and 1, and again inside function bodies. A top-level unit carries its scope
// first, whereas a child (top is false) is declared in the scope its parent has pushed.
void Reader::readPartial(bool top)
{
    if (top) readScope();
    readPositions();
    const uint8_t op = m_in->u8();
    switch (op)
    {
    // In these passes both are a lone op byte. Aliases are made in readFull, when their targets
    // exist.
    case OpNone:
    case OpAlias:
        return;
    case OpModule:
    case OpNamespace:
    case OpClass:
    case OpVariant:
    case OpStackVariable:
    case OpGlobalVariable:
    case OpSymbolicConstant:
    case OpFunction:
    case OpMemberFunction:
        break;
    default:
        // Union alternatives and loose member variables are not rebuilt by this reader.
        fail();
    }
    const Name name = readNameId();
    if (name.size() == 0) fail();
    enter();
    switch (op)
    {
    case OpModule:
        readPartialModule(name);
        break;
    case OpNamespace:
        readPartialNamespace(name);
        break;
    case OpClass:
        readPartialClass(name);
        break;
    case OpVariant:
        readPartialVariant(name);
        break;
    case OpStackVariable:
    case OpGlobalVariable:
        // In pass 0 a variable, constant or function is only its op and name. The remaining fields
        // are present in pass 1 alone, so reading them earlier would lose the place in the stream.
        if (m_pass == 1) readPartialVariable(name, op == OpStackVariable);
        break;
    case OpSymbolicConstant:
        if (m_pass == 1) readPartialConstant(name);
        break;
    case OpFunction:
    case OpMemberFunction:
        if (m_pass == 1) readPartialFunction(name, op == OpMemberFunction);
        break;
    }
    leave();
}

// Shared by both kinds of pass: the argument chooses how each child is read. The list is either
// the single byte OpNoChildren, or OpChildren, a count and that many children.
void Reader::readChildren(void (Reader::*read)(bool))
{
    const uint8_t op = m_in->u8();
    if (op == OpNoChildren) return;
    if (op != OpChildren) fail("Bad op = " + std::to_string(op));
    // Only scopes hold children.
    if (!m_current || !(m_current->isScope() || dynamic_cast<Function*>(m_current))) fail();
    m_assembler->pushScope(m_current, true);
    // A child may be a bare OpNone, hence one byte as the least size.
    const uint32_t count = readCount32(1);
    for (uint32_t i = 0; i < count; ++i) (this->*read)(false);
    m_assembler->popScope();
}

void Reader::readPartialChildren() { readChildren(&Reader::readPartial); }

void Reader::readPartialModule(Name name)
{
    Module* module;
    if (m_pass == 0)
    {
        // A dot is refused because the name is a single component: a nested module is written as a
        // child of its parent.
        if (!Module::validModuleName(name.c_str()) || std::strchr(name.c_str(), '.')) fail();
        if (m_debug) std::cout << "> declare module " << name.str() << std::endl;
        // Asked before pushModuleScope, after which a module of that name is there in either case.
        // The answer decides whether a failed read may remove it.
        const bool existed = firstOf<Module>(lookUpChild(name)) != nullptr;
        m_assembler->pushModuleScope(name);
        module = dynamic_cast<Module*>(m_assembler->scope());
        if (!module) fail();
        m_assembler->popScope();
        if (!existed) m_modulesCreated.push_back(module);
        record(module);
    }
    else
    {
        module = firstOf<Module>(lookUpChild(name));
        if (!module) fail();
    }
    readChildrenIn(module, &Reader::readPartialChildren);
}

// Points both the assembler and m_current at the scope while its children are read, then sets
// m_current back to the enclosing scope so that the next sibling is declared there.
void Reader::readChildrenIn(Symbol* scope, void (Reader::*readChildren)())
{
    m_assembler->pushScope(scope, true);
    m_current = scope;
    (this->*readChildren)();
    m_assembler->popScope();
    m_current = m_assembler->scope();
}

void Reader::readPartialNamespace(Name name)
{
    Namespace* space;
    if (!isIdentifier(name)) fail();
    if (m_pass == 0)
    {
        space = m_assembler->declareNamespace(name);
        if (m_debug) std::cout << "> declare namespace " << space->fullyQualifiedName().str() << std::endl;
        record(space);
    }
    else
    {
        space = firstOf<Namespace>(lookUpChild(name));
        if (!space) fail();
    }
    readChildrenIn(space, &Reader::readPartialChildren);
}

void Reader::readPartialClass(Name name)
{
    Class* type;
    if (!isIdentifier(name)) fail();
    if (m_pass == 0)
    {
        // Declared without bases, because a base may be a class that comes later in this pass.
        // Pass 1 adds them.
        NodeAssembler::SymbolList none = m_assembler->emptySymbolList();
        type = m_assembler->declareClass(name.c_str(), none, false);
        m_assembler->removeSymbolList(none);
        // Declaring the class leaves its scope open; it is closed here because readChildrenIn
        // pushes it again.
        m_assembler->popScope();
        if (m_debug) std::cout << "> declared class " << name.str() << std::endl;
        // Later steps complete only classes found in this set, so an archive cannot add bases,
        // members or methods to a class that was there before.
        m_classesCreated.insert(type);
        record(type);
    }
    else
    {
        // Only a class this read made is completed: a class that existed
        // already has its layout.
        type = firstOf<Class>(lookUpChild(name));
        if (!type || !m_classesCreated.count(type) || type->frozen()) fail();
        const uint32_t bases = readCount32(4);
        for (uint32_t i = 0; i < bases; ++i)
        {
            auto* base = firstOf<Class>(m_context->globalModule()->findSymbolByQualifiedName(readNameId(), false));
            // No cycle, and nothing the layout of a language class cannot hold.
            if (!base || base->nebulous() || base->isA(type)) fail();
            type->addSuperClass(base);
        }
        // Each member is two name ids, its own name and its type's, hence 8 bytes.
        const uint32_t members = readCount32(8);
        for (uint32_t i = 0; i < members; ++i)
        {
            const Name member = readNameId();
            const Type* memberType = findType(readNameId());
            if (member.size() == 0 || valueForm(memberType) == ValueForm::None) fail();
            auto* variable =
                new MemberVariable(m_context, member.c_str(), memberType, 0, false, MemberVariable::Attribute(3));
            type->addSymbol(variable);
            if (m_debug) std::cout << "> read " << *variable << std::endl;
        }
    }
    readChildrenIn(type, &Reader::readPartialChildren);
}

// The partial passes only make the union itself. Its alternatives need their payload types, so
// readFull declares them.
void Reader::readPartialVariant(Name name)
{
    VariantType* variant;
    if (!isIdentifier(name)) fail();
    if (m_pass == 0)
    {
        variant = m_assembler->declareVariantType(name.c_str());
        m_assembler->popScope();
        if (m_debug) std::cout << "> declared variant " << name.str() << std::endl;
        m_variantsCreated.insert(variant);
        record(variant);
    }
    else
    {
        variant = firstOf<VariantType>(lookUpChild(name));
        if (!variant || !m_variantsCreated.count(variant)) fail();
    }
    readChildrenIn(variant, &Reader::readPartialChildren);
}

void Reader::readPartialVariable(Name name, bool stack)
{
    const Name typeName = readNameId();
    // Read for both kinds to stay in step with the stream, though only a stack variable's
    // declaration uses it.
    const uint32_t attributes = m_in->u32();
    const Type* type = findType(typeName);
    if (!holdsValues(type)) fail();
    Variable* variable;
    if (stack)
    {
        // A stack variable belongs to the frame of the function being read.
        if (!m_function || m_assembler->scope() != m_current) fail();
        if (m_debug) std::cout << "> declare stack variable " << typeName.str() << " " << name.str() << std::endl;
        variable = m_assembler->declareStackVariable(type, name, attributes);
    }
    else
    {
        if (m_debug) std::cout << "> declare global variable " << typeName.str() << " " << name.str() << std::endl;
        variable = m_assembler->declareGlobalVariable(type, name);
    }
    record(variable);
    Symbol* saved = m_current;
    // The variable stands as m_current only so that readChildren tests it: unless it counts as a
    // scope, any child list is refused. The enclosing symbol is put back afterwards.
    m_current = variable;
    readPartialChildren();
    m_current = saved;
}

// Reads a value in the form its type travels in. When isObject comes back true the result is an id
// and not a pointer, and the caller must queue it for fixObjectIds.
Value Reader::readValue(const Type* type, bool& isObject)
{
    Value value;
    isObject = false;
    switch (valueForm(type))
    {
    case ValueForm::Inline:
        type->deserialize(*this, value._bytes);
        // A handle from another process means nothing here.
        if (dynamic_cast<const OpaqueType*>(type) && value._Pointer) fail();
        break;
    case ValueForm::Object:
        // For a default argument with id 5, _int64 is 5, the parameter goes into m_defaultsToFix
        // with 5, and fixObjectIds later gives it m_objects[5].
        value = Value::holding(uint64_t(readObjectId()));
        isObject = true;
        break;
    case ValueForm::None:
        fail();
    }
    return value;
}

void Reader::readPartialConstant(Name name)
{
    const Type* type = findType(readNameId());
    bool isObject;
    const Value value = readValue(type, isObject);
    // An object's id waits in the list, not in the constant: a read that
    // fails before the ids are replaced leaves nil, never a number, behind.
    auto* constant = new SymbolicConstant(m_context, name.c_str(), type, isObject ? Value() : value);
    record(constant);
    if (Symbol* scope = m_assembler->scope()) scope->addSymbol(constant);
    // Queued with the constant, whose type fixObjectIds uses to check the object.
    if (isObject) m_symbolicConstantsToFix.emplace_back(constant, uint32_t(value._int64));
    if (m_debug) std::cout << "> declare symbolic constant " << name.str() << std::endl;
    Symbol* saved = m_current;
    m_current = constant;
    readPartialChildren();
    m_current = saved;
}

// Declares a signature without a body. The id, not the name, ties it to the body read later, since
// overloads have the same name.
void Reader::readPartialFunction(Name name, bool method)
{
    const uint32_t id = m_in->u32();
    // Zero is not a valid id, and a repeated one would make two bodies compete for one function.
    if (id == 0 || m_functionsById.count(id)) fail();
    const Type* result = findType(readNameId());
    const uint32_t arguments = readCount32(parameterBytes);
    const uint32_t freeVariables = readCount32(parameterBytes);
    const uint32_t attributes = m_in->u32();
    if ((attributes & ~languageAttributes) != 0 || arguments > 0xffff) fail();
    // A method's receiver counts among its arguments but is not written: the
    // class this read made and is completing is its type.
    Class* receiver = method ? m_assembler->classScope() : nullptr;
    if (method && (arguments == 0 || !receiver || !m_classesCreated.count(receiver))) fail();
    std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>> parameters;
    // A method with 3 arguments has only 2 written, so its loop starts at 1. A plain function's
    // starts at 0.
    for (uint32_t i = method ? 1 : 0; i < arguments; ++i)
    {
        const Name parameterName = readNameId();
        const Type* type = findType(readNameId());
        const uint8_t hasDefault = m_in->u8();
        // The flag must be exactly 0 or 1.
        if (hasDefault > 1 || !holdsValues(type)) fail();
        ParameterVariable* parameter;
        if (hasDefault)
        {
            bool isObject;
            const Value value = readValue(type, isObject);
            parameter = new ParameterVariable(m_context, parameterName.c_str(), type, 3, isObject ? Value() : value);
            if (isObject) m_defaultsToFix.emplace_back(parameter, uint32_t(value._int64));
        }
        else
            parameter = new ParameterVariable(m_context, parameterName.c_str(), type, 3);
        parameters.push_back(parameter);
    }
    Function* function;
    if (method)
    {
        // Declared as the compiler declares it: receiver in front, frame open, scope pushed.
        NodeAssembler::SymbolList list = m_assembler->emptySymbolList();
        list.vector->insert(list.vector->end(), parameters.begin(), parameters.end());
        function = m_assembler->declareMemberFunction(name.c_str(), result, list, attributes | Function::AttrNotNative);
        m_assembler->removeSymbolList(list);
        if (!function) fail();
    }
    else
    {
        // A plain function is built directly, so its scope and frame are opened by hand. Both
        // branches then reach the free variables in the same state, and one pop and one
        // endStackFrame close either.
        function = new Function(m_context, name.c_str(), result, int(arguments), parameters.data(),
                                static_cast<Node*>(nullptr), attributes | Function::AttrNotNative);
        Symbol* scope = m_assembler->scope();
        if (!scope) fail();
        scope->addSymbol(function);
        m_assembler->pushScope(function, true);
        m_assembler->newStackFrame();
    }
    m_functionsById[id] = function;
    m_functionsRead.push_back(function);
    for (uint32_t i = 0; i < freeVariables; ++i)
    {
        const Name freeName = readNameId();
        const Type* type = findType(readNameId());
        // A free variable has the same encoding as a parameter, including the has-default byte,
        // which is read and dropped to stay in step.
        m_in->u8();
        function->addSymbol(m_assembler->declareFreeVariable(type, freeName));
    }
    if (m_debug) std::cout << "> declared function: " << *function << std::endl;
    record(function);
    // The frame opened here served only the declaration. readFunctionBody opens a new one for the
    // slots of the body.
    m_assembler->popScope();
    m_assembler->endStackFrame();
    m_current = m_assembler->scope();
}

// The results are not kept. The lookup matters for its effect: findType makes a type that does not
// exist yet, so it is there when bodies and objects name it.
void Reader::readDerivedTypes()
{
    const uint32_t count = readCount32(4);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Type* type = findType(readNameId());
        if (m_debug) std::cout << "> derived " << type->fullyQualifiedName().str() << std::endl;
    }
}

// Completes what the partial passes declared. Names here are fully qualified and looked up among
// the symbols this read recorded, not in the current scope.
void Reader::readFull(bool top)
{
    if (top) readScope();
    const uint8_t op = m_in->u8();
    if (op == OpNone) return;
    const Name name = readNameId();
    auto found = m_symbolsByName.find(name.c_str());
    // Null is expected for aliases and union alternatives, which are declared below. For the other
    // kinds the cast of a null symbol gives null and the read fails.
    Symbol* symbol = found == m_symbolsByName.end() ? nullptr : found->second;
    enter();
    switch (op)
    {
    case OpModule:
    case OpNamespace:
    {
        const bool module = op == OpModule;
        if (module ? !dynamic_cast<Module*>(symbol) : !dynamic_cast<Namespace*>(symbol)) fail();
        readChildrenIn(symbol, &Reader::readFullChildren);
        break;
    }
    case OpVariant:
    {
        auto* variant = dynamic_cast<VariantType*>(symbol);
        if (!variant || !m_variantsCreated.count(variant)) fail();
        readChildrenIn(variant, &Reader::readFullChildren);
        break;
    }
    case OpVariantTag:
    {
        // An alternative of the union this read made and is completing.
        auto* variant = dynamic_cast<VariantType*>(m_assembler->scope());
        const Name tag = readNameId();
        const Type* payload = findType(readNameId());
        if (!variant || !m_variantsCreated.count(variant) || !isIdentifier(tag) || payload->isPattern() ||
            payload->isTypeVariable() || payload->isReferenceType())
            fail();
        VariantTagType* declared = m_assembler->declareVariantTagType(tag.c_str(), payload);
        if (!declared) fail();
        if (m_debug) std::cout << "> declared variant tag " << tag.str() << std::endl;
        record(declared);
        break;
    }
    case OpClass:
    {
        auto* type = dynamic_cast<Class*>(symbol);
        if (!type || !m_classesCreated.count(type)) fail();
        // Pass 1 has added the bases and members by now. Freezing comes before the children
        // because method bodies may refer to the fields.
        type->freeze();
        readChildrenIn(type, &Reader::readFullChildren);
        break;
    }
    // Variables were finished in pass 1, so only their kind is checked.
    case OpStackVariable:
        if (!dynamic_cast<StackVariable*>(symbol)) fail();
        break;
    case OpGlobalVariable:
        if (!dynamic_cast<GlobalVariable*>(symbol)) fail();
        break;
    case OpFunction:
    case OpMemberFunction:
        if (op == OpMemberFunction ? !dynamic_cast<MemberFunction*>(symbol) : !dynamic_cast<Function*>(symbol)) fail();
        readFunctionBody(name);
        break;
    case OpAlias:
        readAlias(name);
        break;
    default:
        fail();
    }
    leave();
}

void Reader::readFullChildren() { readChildren(&Reader::readFull); }

void Reader::readAlias(Name name)
{
    const Name simple = readNameId();
    const Name targetName = readNameId();
    Symbol* scope = m_assembler->scope();
    if (!scope || !isIdentifier(simple)) fail();
    // The qualified name must be the one the alias gets in this scope.
    const std::string within = scope == m_context->globalModule() ? std::string() : scope->fullyQualifiedName().str();
    // In scope "app.math" the simple name "sum" must come with "app.math.sum"; in the global
    // module it must come with plain "sum".
    if (name.str() != (within.empty() ? simple.str() : within + "." + simple.str())) fail();
    // The target is declared by now, here or in a required module, and found as the alias finds it.
    if (!m_context->globalModule()->findSymbolByQualifiedName(targetName, true))
        fail("ERROR: failed to find aliased symbol " + targetName.str());
    auto* alias = new Alias(m_context, simple.c_str(), targetName.c_str());
    scope->addSymbol(alias);
    if (m_debug) std::cout << "> declared alias " << *alias << std::endl;
    record(alias);
}

// Repeats the two partial passes on a small scale for the function's own declarations, then reads
// the body expression and the full pass of nested declarations. The state it changes is saved
// first, because a nested function comes through here again.
void Reader::readFunctionBody(Name name)
{
    const uint32_t id = m_in->u32();
    auto found = m_functionsById.find(id);
    if (found == m_functionsById.end()) fail();
    Function* function = found->second;
    // The id must be this name's, and each body is read once.
    if (function->fullyQualifiedName() != name || !m_bodiesRead.emplace(function, true).second) fail();
    if (m_debug) std::cout << ">> func: " << *function << std::endl;
    Function* outer = m_function;
    m_function = function;
    m_assembler->pushScope(function, true);
    m_current = function;
    const int pass = m_pass;
    // Local declarations use the same readers as top-level ones, so m_pass is borrowed for passes
    // 0 and 1 and then put back.
    m_pass = 0;
    readPartialChildren();
    // Opened after pass 0, which declares no variables. Parameters go in before pass 1 declares
    // the locals, so both share one frame.
    m_assembler->newStackFrame();
    NodeAssembler::SymbolList parameters = m_assembler->emptySymbolList();
    for (int i = 0; function->parameter(i); ++i) parameters.vector->push_back(function->parameter(i));
    m_assembler->declareParameters(parameters);
    m_assembler->removeSymbolList(parameters);
    m_pass = 1;
    m_current = function;
    readPartialChildren();
    m_pass = pass;
    // Must come before the body is read: readCall checks a block's frame size against this
    // function's frameSize().
    function->setFrameSize(m_assembler->endStackFrame());
    m_current = function;
    function->setBody(readExpression(0));
    if (m_debug) std::cout << "> read body of " << *function << std::endl;
    m_current = function;
    // Nested bodies come after the outer one, which can already call them because pass 1 declared
    // their signatures.
    readFullChildren();
    m_assembler->popScope();
    m_current = function;
    m_function = outer;
    if (isInitFunction(function)) m_initFunctions.push_back(function);
}

// Known types are tried first, and the name is parsed as type text only when there is none. Never
// returns null, so callers use the result unchecked.
const Type* Reader::findType(Name name)
{
    std::vector<const Type*> types;
    Type::typesNamed(m_context, name, types);
    if (!types.empty()) return types.front();
    // Only ever parsed as a type: no statement in the text can run.
    const Type* type = name.size() ? m_context->parseType(name.c_str(), m_process) : nullptr;
    if (!type) fail("ERROR: failed to find type " + name.str());
    return type;
}

// Gives the first function of that name, whichever overload it is; readCall leaves the choice
// among them to the assembler and the argument types. A failed lookup prints the scope and source
// position before failing.
const Function* Reader::findFunction(Name name)
{
    Symbol* found = m_context->globalModule()->findSymbolByQualifiedName(name, false);
    if (auto* function = firstOf<Function>(found)) return function;
    std::cout << "ABORT: Failed to find function " << name.str() << std::endl;
    Symbol* scope = m_assembler->scope();
    std::cout << "scope is: " << (scope ? scope->fullyQualifiedName().str() : std::string()) << std::endl;
    const Name source = m_assembler->sourceName();
    std::cout << "source location is: " << (source ? source.str() : std::string()) << ", line " << m_assembler->line()
              << ", char " << m_assembler->column() << std::endl;
    fail();
}

// Picks an overload by the name of its function type and by whether it is native. The empty
// function type carries no signature to match, so the first function found is taken.
const Function* Reader::functionOfType(Name name, const Type* type, bool native)
{
    const Function* named = findFunction(name);
    if (type == m_context->emptyFunctionType()) return named;
    // Compared by the name of the type its signature makes, as the type is
    // found: asking each overload for its type would make the types of all
    // of them, and each new type declares overloads of its own ("=" of every
    // type) for the next read to make types of in turn.
    const std::string wanted = type->fullyQualifiedName().str();
    for (const Function* f = named->firstFunctionOverload(); f; f = f->nextFunctionOverload())
    {
        if (f->isNative() != native) continue;
        const Signature* signature = f->signature();
        if (!signature) continue;
        const GCString name = signature->functionTypeName();
        if (wanted == std::string_view(name.data(), name.size())) return f;
    }
    fail();
}

const Variable* Reader::findStackVariableInScope(Name name)
{
    // Overloads share their qualified name: a name within the function being
    // read is looked up from it, not from the global module.
    Symbol* scope = m_assembler->scope();
    // In function "m.f" the name "m.f.x" is cut after the four characters "m.f." and "x" is looked
    // up from the function itself. Through the global module the lookup could end in another
    // overload of "m.f".
    const std::string within = scope ? scope->fullyQualifiedName().str() : std::string();
    const std::string text = name.str();
    Symbol* found;
    if (!within.empty() && text.size() > within.size() + 1 && text.compare(0, within.size(), within) == 0)
        found = scope->findSymbolByQualifiedName(m_context->internName(text.substr(within.size() + 1)), false);
    else
        found = m_context->globalModule()->findSymbolByQualifiedName(name, false);
    const Variable* variable = firstOf<Variable>(found);
    // Only a variable of the frame being built: another frame's slot is not ours.
    const auto* stack = dynamic_cast<const StackVariable*>(variable);
    if (!stack || !m_function || owningFunction(stack) != m_function) fail();
    return stack;
}

// Builds the node for one expression, recursing into operands with a greater depth. The depth is
// tested before anything is read, so the limit holds for member accesses and calls alike.
Node* Reader::readExpression(int depth)
{
    if (depth > maximumExpressionDepth()) fail();
    readPositions();
    const uint8_t op = m_in->u8();
    switch (op)
    {
    case OpExactCall:
    case OpCall:
    case OpMethodCall:
    case OpPartialCall:
    case OpNoOp:
        return readCall(op, depth);
    case OpGlobalReference:
    case OpGlobalValue:
    {
        const Variable* variable =
            firstOf<Variable>(m_context->globalModule()->findSymbolByQualifiedName(readNameId(), false));
        if (!dynamic_cast<const GlobalVariable*>(variable)) fail();
        Node* node = op == OpGlobalReference ? m_assembler->referenceVariable(variable)
                                             : m_assembler->dereferenceVariable(variable);
        if (!node) fail();
        return node;
    }
    case OpStackReference:
    case OpStackValue:
    {
        const Variable* variable = findStackVariableInScope(readNameId());
        Node* node = op == OpStackReference ? m_assembler->referenceVariable(variable)
                                            : m_assembler->dereferenceVariable(variable);
        if (!node) fail();
        return node;
    }
    case OpMemberReference:
    case OpMemberValue:
    {
        const auto* member =
            firstOf<MemberVariable>(m_context->globalModule()->findSymbolByQualifiedName(readNameId(), false));
        if (!isPlainMember(member)) fail();
        // The object expression follows the member's name in the stream, so it is read only after
        // the member has been accepted.
        Node* object = readExpression(depth + 1);
        // Only an object of the member's class, or of a class derived from it, has that field.
        const auto* objectClass = dynamic_cast<const Class*>(object->type());
        if (!objectClass || !objectClass->isA(static_cast<const Class*>(member->scope()))) fail();
        Node* node = m_assembler->referenceMemberVariable(member, object);
        // A value access is built as the reference plus a dereference, so both ops share the
        // checks above.
        if (node && op == OpMemberValue) node = m_assembler->dereferenceLValue(node);
        if (!node) fail();
        return node;
    }
    case OpConstant:
    {
        const Type* type = findType(readNameId());
        bool isObject;
        const Value value = readValue(type, isObject);
        auto* node = static_cast<DataNode*>(m_assembler->constant(type));
        // An object constant keeps its node without data until fixObjectIds, since the objects are
        // stored after all the bodies. Other values are complete now.
        if (isObject)
            m_constantsToFix.emplace_back(node, uint32_t(value._int64));
        else
            node->data = value;
        return node;
    }
    default:
        // Member variables, position ops out of order and unknown ops.
        fail();
    }
}

Node* Reader::readCall(uint8_t op, int depth)
{
    // The cast is unchecked: the context given to this reader has to be a QzLangContext, whose
    // no-op and frame-block functions are used here.
    const auto* language = static_cast<QzLangContext*>(m_context);
    // OpNoOp is the op byte alone, with neither function name nor argument count, so it is handled
    // before those are read.
    if (op == OpNoOp)
    {
        Node* node = m_assembler->callBestOverloadedFunction(language->noOpFunction, m_assembler->emptyNodeList());
        if (!node) fail();
        return node;
    }
    const Function* function = findFunction(readNameId());
    const uint32_t count = readCount32(expressionBytes);
    Value data;
    if (function->isDataNode())
    {
        // Only a block's frame size travels, and it must fit the frame being read.
        if (function != language->frameBlockFunction || !m_function) fail();
        // The data sits between the argument count and the arguments, so it is read now and kept
        // until the node exists.
        m_in->bytes(data._bytes, sizeof data);
        const int32_t slots = data._int;
        // For a function with 6 frame slots, 0 to 6 are accepted. A larger block would reach
        // beyond the frame.
        if (slots < 0 || slots > m_function->frameSize()) fail();
        // Rebuilt from the checked slot count, so the other bytes of the payload are dropped.
        data = Value::holding(slots);
    }
    if (op == OpPartialCall)
    {
        // Only the three partial-application functions may take this path, because the node is
        // made directly and its arguments do not go through overload resolution.
        if (!(dynamic_cast<const Curry*>(function) || dynamic_cast<const DynamicPartialEvaluate*>(function) ||
              dynamic_cast<const DynamicPartialApplication*>(function)))
            fail();
        std::vector<Node*, GCAllocator<Node*>> arguments;
        for (uint32_t i = 0; i < count; ++i) arguments.push_back(readExpression(depth + 1));
        Node* node = m_assembler->newNode(function, int(count));
        for (uint32_t i = 0; i < count; ++i) node->setArg(arguments[i], i);
        return node;
    }
    NodeAssembler::NodeVector arguments;
    // Arguments are read once and kept in a vector, since the stream cannot be read again when a
    // second call attempt needs them.
    for (uint32_t i = 0; i < count; ++i) arguments.push_back(readExpression(depth + 1));
    // Each attempt gets its own list: a method call drops the list it is given.
    using Call = Node* (NodeAssembler::*)(const Function*, NodeAssembler::NodeList);
    const auto attempt = [&](Call call) {
        NodeAssembler::NodeList list = m_assembler->newNodeList(arguments);
        Node* made = (m_assembler->*call)(function, list);
        m_assembler->removeNodeList(list);
        return made;
    };
    Node* node = nullptr;
    // An exact call falls back to the best overload when no exact match is found, and a method
    // call does so when the function is not dispatched or the attempt gives nothing. OpCall goes
    // straight to the best overload.
    if (op == OpExactCall) node = attempt(&NodeAssembler::callExactOverloadedFunction);
    if (op == OpMethodCall && isDispatched(function)) node = attempt(&NodeAssembler::callMethod);
    if (!node) node = attempt(&NodeAssembler::callBestOverloadedFunction);
    if (!node) fail();
    if (function->isDataNode())
    {
        // The data belongs to this very function, and the cast below is right only for its node,
        // so a node resolved to another symbol is refused.
        if (node->symbol != function) fail();
        static_cast<DataNode*>(node)->data = data;
    }
    return node;
}

void Reader::readObjects()
{
    const uint32_t roots = readCount32(4);
    // The root ids are read and dropped to reach the object count.
    for (uint32_t i = 0; i < roots; ++i) m_in->u32();
    // An object is at least its type name id (a tag without payload).
    const uint32_t count = readCount32(4);
    if (m_debug) std::cout << "> " << count << " objects serialized in file" << std::endl;
    // Slot 0 stays null so that the first object gets id 1 and id 0 can mean nil.
    m_objects.assign(1, nullptr);
    m_objects.reserve(size_t(count) + 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Type* type = findType(readNameId());
        if (!isArchivedObjectType(type)) fail();
        Object* object = type->newObject();
        if (!object) fail();
        type->deserialize(*this, &object);
        m_objects.push_back(object);
    }
    // A second round, because an object may refer to one that comes later in the list; by now each
    // id has its object. It starts at 1 to pass over the null slot.
    for (size_t i = 1; i < m_objects.size(); ++i) m_objects[i]->type->reconstitute(*this, m_objects[i]);
}

// Replaces the waiting ids in constants, default arguments and symbolic constants. Each place
// gives its own type to objectOfId, so a mismatched object fails the read and id 0 becomes nil.
void Reader::fixObjectIds()
{
    // A constant node carries its type as its symbol, which is what the cast relies on.
    for (const auto& [node, id] : m_constantsToFix)
        static_cast<DataNode*>(node)->data = Value::holding(objectOfId(id, static_cast<const Type*>(node->symbol)));
    for (const auto& [parameter, id] : m_defaultsToFix)
        parameter->setDefaultValue(Value::holding(objectOfId(id, parameter->storageClass())));
    for (const auto& [constant, id] : m_symbolicConstantsToFix)
        constant->setValue(Value::holding(objectOfId(id, constant->type())));
}

} // namespace Archive
} // namespace Qz
