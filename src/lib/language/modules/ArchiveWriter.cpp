/*
 * Turns symbols and objects of a running context into archive bytes, in two phases. The add
 * methods walk symbols, function bodies and the objects they hold, gather names, types, functions,
 * objects and required modules in tables, and throw for what has no archive form. freeze then
 * picks the outermost symbols as units, sorts them and turns the name and object tables into ids,
 * after which no further text can be interned. write emits the tables, the declarations in two
 * passes, the derived types, the bodies and last the objects, naming things by id. Adding
 * therefore has to be finished before write or writeDocumentation is called, since both freeze.
 */
#include "modules/ArchiveWriter.h"

#include "compiler/QzLangContext.h"
#include "core/Alias.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/ListType.h"
#include "core/SymbolTable.h"
#include "core/SymbolicConstant.h"
#include "core/TupleType.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/Object.h"
#include "exec/PartialApplicationFunctions.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"
#include "modules/ArchiveExpression.h"
#include "modules/Module.h"
#include "types/DynamicArrayType.h"
#include "types/FixedArrayType.h"
#include "types/StringType.h"

#include <algorithm>
#include <typeinfo>
#include <iostream>
#include <sstream>

namespace Qz {
namespace Archive {

namespace {

// A null name and an empty text share one entry in the name table, so the null name scopeName
// gives for the global module finds the entry freeze interns for it.
std::string textOf(Name name) { return name.isNull() ? std::string() : name.str(); }

// The argument is the address of the slot that holds the object pointer, not the object itself,
// which is why callers that start from an object pass its pointer's address.
const Object* objectAt(const void* valuePointer) { return *static_cast<const Object* const*>(valuePointer); }

// Modules first, then namespaces, then classes (a base before the classes
// derived from it), then other types, then everything else; by fully
// qualified name within a kind.
bool goesBefore(const Symbol* a, const Symbol* b)
{
    const auto byName = [&] { return textOf(a->fullyQualifiedName()) < textOf(b->fullyQualifiedName()); };
    // The tests run from the first rank to the last, so a symbol that is both a class and another
    // kind of type gets 2, not 3.
    const auto rank = [](const Symbol* s) {
        if (dynamic_cast<const Module*>(s)) return 0;
        if (dynamic_cast<const Namespace*>(s)) return 1;
        if (dynamic_cast<const Class*>(s)) return 2;
        if (dynamic_cast<const Type*>(s)) return 3;
        return 4;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    // A union's alternatives keep the order they were declared in (their tag numbers).
    if (dynamic_cast<const VariantTagType*>(a) && dynamic_cast<const VariantTagType*>(b)) return false;
    // The ranks are equal by now, so 2 for one means both are classes and the static casts hold.
    if (ra == 2)
    {
        const auto* ca = static_cast<const Class*>(a);
        const auto* cb = static_cast<const Class*>(b);
        if (ca != cb && ca->isA(cb)) return false;
        if (ca != cb && cb->isA(ca)) return true;
    }
    return byName();
}

// The fields a class declares itself, in its order.
std::vector<const MemberVariable*> ownMembers(const Class* type)
{
    std::vector<const MemberVariable*> members;
    // A member whose scope is another class, or that a base already holds, is left out. The order
    // is kept because writePartial writes these as a plain list of name and type pairs.
    for (const MemberVariable* member : type->memberVariables())
        if (isPlainMember(member) && member->scope() == type && !type->isInBaseClass(member)) members.push_back(member);
    return members;
}

// A type made from other types and named by a type expression: the reader
// makes it again from its name.
bool isDerivedType(const Symbol* symbol)
{
    // add lets these through its class check, writePartial and writeFull give them only OpNone,
    // and write lists them by name in the derived table if they were interned as archivable.
    return dynamic_cast<const FunctionType*>(symbol) || dynamic_cast<const TupleType*>(symbol) ||
           dynamic_cast<const ListType*>(symbol) || dynamic_cast<const DynamicArrayType*>(symbol) ||
           dynamic_cast<const FixedArrayType*>(symbol);
}

// A method of a class declared in the language, its receiver that class:
// the reader declares it again in the class with its receiver in front.
bool isWrittenMethod(const Symbol* symbol)
{
    const auto* method = dynamic_cast<const MemberFunction*>(symbol);
    if (!method || !isWrittenClass(method->scope()) || !method->hasParameterObjects() || !method->body() ||
        method->isNotArchived() || method->numArgs() < 1)
        return false;
    // Parameter 0 exists because numArgs was checked above. writePartialFunction leaves the
    // receiver out of what it writes, which loses nothing only while its type is the enclosing
    // class, as tested here.
    const ParameterVariable* receiver = method->parameter(0);
    return receiver && receiver->storageClass() == method->scope();
}

// An alias whose target the reader finds again by its qualified name.
bool isWrittenAlias(const Context* context, const Symbol* symbol)
{
    const auto* alias = dynamic_cast<const Alias*>(symbol);
    const Symbol* target = alias ? alias->alias() : nullptr;
    if (!target || target->fullyQualifiedName().isNull()) return false;
    // The lookup goes by name alone and may land on another overload of the target, so the two are
    // compared by the first overload of their sets.
    const Symbol* found = context->globalModule()->findSymbolByQualifiedName(target->fullyQualifiedName(), true);
    return found && found->firstOverload() == target->firstOverload();
}

} // namespace

Writer::Writer(Process* process, Context* context) : m_process(process), m_context(context)
{
    // The tables hold raw object pointers from the first add to the last write. A collection in
    // between could free an object whose address is still a key there.
    GarbageCollector::disable();
}

// Pairs with the constructor's disable, and also runs when an add or a write throws and the writer
// is unwound.
Writer::~Writer() { GarbageCollector::enable(); }

void Writer::collectSymbolsFromFile(Name source, std::vector<const Symbol*>& out) const
{
    std::vector<std::pair<const Symbol*, Context::SourceRecord>> records;
    m_context->symbolsRecordedFrom(source, records);
    // Source order, so that overloads come back in the order they were written.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        // Compares line first, then column: 3:12 comes before 4:1, and 3:10 before 3:12. Symbols
        // recorded at the same place keep the order the context gave them.
        return std::make_pair(a.second.line, a.second.column) < std::make_pair(b.second.line, b.second.column);
    });
    // Appends without clearing, so one list can gather the symbols of several files.
    for (const auto& record : records) out.push_back(record.first);
}

void Writer::collectNames(const std::vector<const Symbol*>& symbols, std::set<std::string>& names) const
{
    for (const Symbol* symbol : symbols)
    {
        // Both forms are taken for the symbol itself, but only the qualified one for what it
        // depends on, and dependencies are followed one level deep.
        names.insert(textOf(symbol->fullyQualifiedName()));
        names.insert(textOf(symbol->name()));
        std::vector<const Symbol*> dependencies;
        symbol->symbolDependancies(dependencies);
        for (const Symbol* dependency : dependencies)
            if (dependency) names.insert(textOf(dependency->fullyQualifiedName()));
    }
}

void Writer::add(const std::vector<const Symbol*>& symbols)
{
    // The order of the list becomes the order in m_added, which later decides between overloads.
    // Symbols ahead of a refused one stay added.
    for (const Symbol* symbol : symbols) add(symbol);
}

void Writer::add(const std::set<std::string>& names)
{
    for (const std::string& name : names) internText(name);
}

void Writer::add(const Symbol* symbol)
{
    // A null or a symbol already added is skipped, so lists may overlap; the first add fixes the
    // symbol's place in the order.
    if (!symbol || m_addedOrder.count(symbol)) return;
    // What this reader cannot rebuild is refused before anything is written.
    // An interface would come back as a class: the format has no form for it.
    if ((dynamic_cast<const VariantType*>(symbol) && typeid(*symbol) != typeid(VariantType)) ||
        (dynamic_cast<const VariantTagType*>(symbol) && typeid(*symbol) != typeid(VariantTagType)) ||
        dynamic_cast<const Interface*>(symbol) ||
        (dynamic_cast<const Alias*>(symbol) && !isWrittenAlias(m_context, symbol)) ||
        (dynamic_cast<const MemberFunction*>(symbol) && !isWrittenMethod(symbol)) ||
        (dynamic_cast<const Class*>(symbol) && !isWrittenClass(symbol) && !isDerivedType(symbol)) ||
        (dynamic_cast<const MemberVariable*>(symbol) && !isPlainMember(symbol)))
        throw UnarchivableSymbolException(nullptr);
    // The index the symbol is about to take in m_added, so the first gets 0. freeze and childrenOf
    // use the same map to ask whether a symbol belongs to the archive, and sortUnits to break
    // ties.
    m_addedOrder[symbol] = m_added.size();
    m_added.push_back(symbol);
    // writeAnnotation writes the file name as an id, and after freeze no name can be entered, so
    // it has to be interned now under the same two conditions.
    if (m_annotate && m_context->annotate())
        if (const Context::SourceRecord* record = m_context->sourceRecordOfSymbol(symbol)) internName(record->file);
    // A stack variable has its slot in the frame of the function around it;
    // one in a block of a module's statements has no function to be read with.
    if (dynamic_cast<const StackVariable*>(symbol) && !dynamic_cast<const ParameterVariable*>(symbol) &&
        !owningFunction(symbol))
        throw UnarchivableSymbolException(nullptr);
    if (const auto* function = dynamic_cast<const Function*>(symbol))
    {
        // A signature that does not resolve has nothing to write.
        if (archived(function))
        {
            // writePartialFunction uses the return type and each parameter's type without a null
            // check and relies on this having refused the function.
            if (!function->returnType()) throw UnarchivableSymbolException(nullptr);
            for (int i = 0; i < function->numArgs() + function->numFreeVariables(); ++i)
                if (!function->parameter(i) || !function->parameter(i)->storageClass())
                    throw UnarchivableSymbolException(nullptr);
        }
        internFunction(function);
    }
    else if (const auto* parameter = dynamic_cast<const ParameterVariable*>(symbol))
    {
        const Type* type = parameter->storageClass();
        // collectRecursive does not look at defaults. One that is an object gets its id through
        // this add of the parameter, and writePartialFunction needs that id when it writes the
        // default.
        if (type && parameter->hasDefault()) collectValue(type, &parameter->defaultValue());
    }
    else if (const auto* module = dynamic_cast<const Module*>(symbol))
        m_requiredModules.erase(module);
    else if (const auto* type = dynamic_cast<const Class*>(symbol))
        for (const Class* base : type->superClasses()) internNames(base);
    else if (const auto* tag = dynamic_cast<const VariantTagType*>(symbol))
        internType(tag->representationType());
    else if (const auto* alias = dynamic_cast<const Alias*>(symbol))
    {
        const Symbol* target = alias->alias();
        // collectRecursive interns only the alias's own names, while writeFull also writes the
        // target's qualified name.
        internNames(target);
        if (const auto* type = dynamic_cast<const Type*>(target)) internType(type);
        // Starts at the target itself and not at its scope, so an alias of a module requires that
        // module.
        for (const Symbol* s = target; s; s = s->scope())
            if (const auto* module = dynamic_cast<const Module*>(s)) addModuleRequirement(module);
    }
    else if (const auto* constant = dynamic_cast<const SymbolicConstant*>(symbol))
    {
        internNames(constant);
        // An alternative is declared after the constants are read: a
        // constant of its type would name a type not there yet.
        if (!constant->type() || dynamic_cast<const VariantTagType*>(constant->type()))
            throw UnarchivableSymbolException(nullptr);
        internType(constant->type());
        // The value goes into the declaration through writeValue; if it is an object, only its id
        // stands there and the object itself is written at the end of the archive.
        collectValue(constant->type(), &constant->value());
    }
    collectRecursive(symbol);
}

void Writer::add(const Object* object)
{
    // Collected first, so an object that is refused never becomes a root. A null is accepted and
    // has no effect.
    collect(object);
    if (object) m_rootObjects.insert(object);
}

void Writer::collectValue(const Type* type, const void* valuePointer)
{
    // Used for values held by a symbol or a constant expression. Such an object is also a root,
    // while one reached only through another object's field gets an id but is not listed as a
    // root.
    collectField(type, valuePointer);
    if (valueForm(type) == ValueForm::Object && objectAt(valuePointer)) m_rootObjects.insert(objectAt(valuePointer));
}

void Writer::collectField(const Type* type, const void* valuePointer)
{
    // An inline value is only tried for writing, an object joins the graph with all it refers to,
    // and a type with neither form stops the collection.
    switch (valueForm(type))
    {
    case ValueForm::Inline:
        trySerialize(type, valuePointer);
        break;
    case ValueForm::Object:
        collect(objectAt(valuePointer));
        break;
    case ValueForm::None:
        throw UnarchivableObjectException(nullptr);
    }
}

void Writer::collect(const Object* object)
{
    if (!object || m_objectIds.count(object)) return;
    if (m_debug)
    {
        std::cout << ":: collect ";
        object->type->outputValue(std::cout, const_cast<void*>(static_cast<const void*>(&object)), false);
        std::cout << std::endl;
    }
    // Entered before its fields, so that a cycle ends here.
    m_objectIds[object] = 0;
    // Fields go in before the object's own trial, because writeObjectId throws for an object with
    // no entry. For an object A with a field B, both are in the table by the time A is tried.
    collectContents(object->type, object);
    trySerialize(object->type, &object);
}

void Writer::trySerialize(const Type* type, const void* valuePointer)
{
    // Written to a scratch sink only to let serialize refuse what cannot travel.
    ByteSink scratch;
    // From here serialize writes to the empty sink while the real output waits in scratch. Both
    // ways out swap back, also on a throw, and the trial bytes are dropped with scratch.
    std::swap(scratch, m_out);
    try
    {
        type->serialize(*this, valuePointer);
    }
    catch (...)
    {
        std::swap(scratch, m_out);
        throw;
    }
    std::swap(scratch, m_out);
}

void Writer::collectContents(const Type* type, const Object* object)
{
    if (!isArchivedObjectType(type)) throw UnarchivableObjectException(nullptr);
    if (dynamic_cast<const FunctionType*>(type))
    {
        // A function value names its function; a value made from another
        // object (a bound method, a closure's source) has no archive form.
        const auto* value = static_cast<const FunctionObject*>(object);
        // Tested before anything of the function is interned, so a refused value leaves no name or
        // module requirement of its function behind.
        if (!value->function || value->sourceObject || value->function->isNotArchived())
            throw UnarchivableObjectException(nullptr);
        internNames(value->function);
        // Each module around the function is required, not just the nearest, so that its qualified
        // name can be resolved from the outside in.
        for (const Symbol* s = value->function->scope(); s; s = s->scope())
            if (const auto* module = dynamic_cast<const Module*>(s)) addModuleRequirement(module);
    }
    // writeObjects puts the type's name in front of each object, so the name must be in the table
    // before freeze.
    internType(type);
    if (const auto* tag = dynamic_cast<const VariantTagType*>(type))
    {
        // The payload lives in the union object: a value, or an object whose
        // fields are collected where it stands.
        if (!tag->hasPayload()) return;
        const Type* payload = tag->representationType();
        // The payload's address inside the union object. It gets no id of its own: an inline
        // payload is tried as a value, any other is walked as an object in place, and only the
        // objects its fields point to enter m_objectIds.
        const void* field = tag->fieldPointer(object, 0);
        internType(payload);
        if (valueForm(payload) == ValueForm::Inline)
            collectField(payload, field);
        else
            collectContents(payload, static_cast<const Object*>(field));
        return;
    }
    // The walk ends at the first index without a field type, or at the first field the object has
    // no storage for.
    for (size_t i = 0; const Type* field = type->fieldType(i); ++i)
    {
        const void* p = type->fieldPointer(object, i);
        if (!p) break;
        collectField(field, p);
    }
}

void Writer::collectRecursive(const Symbol* symbol)
{
    // Children are walked whether or not they were added, so the name table can hold more than is
    // written; childrenOf decides which of them are written.
    internNames(symbol);
    if (SymbolTable* table = symbol->table())
        for (SymbolTable::Iterator it(table); !it.atEnd(); ++it) collectRecursive(it.symbol());
    if (const auto* variable = dynamic_cast<const Variable*>(symbol))
    {
        // writePartial writes the name of this type without a null check, so a variable whose type
        // does not resolve is refused here.
        if (!variable->storageClass()) throw UnarchivableSymbolException(nullptr);
        internType(variable->storageClass());
        return;
    }
    if (const auto* function = dynamic_cast<const Function*>(symbol))
    {
        for (int i = -1; i < function->numArgs() + function->numFreeVariables(); ++i)
            if (const Type* type = function->argType(i)) internType(type);
        // The body is walked now because what it names must be in the tables before freeze.
        // Functions that are not archived have no body written, so theirs is not examined.
        if (function->body() && archived(function)) collectNode(function->body(), 0);
    }
}

void Writer::collectNode(const Node* node, int depth)
{
    // The root is at depth 0 and its arguments at depth 1. A node exactly at the maximum is still
    // accepted, and one level deeper the whole function is refused, before any byte is written.
    if (!node || depth > maximumExpressionDepth()) throw UnarchivableNodeException(nullptr);
    const Symbol* symbol = node->symbol;
    const ExpressionKind kind = expressionKind(node);
    switch (kind)
    {
    case ExpressionKind::Call:
    {
        const auto* function = static_cast<const Function*>(symbol);
        // Of the calls that keep data in their node, only a block's frame size can travel.
        if (function->isDataNode() && function != static_cast<const QzLangContext*>(m_context)->frameBlockFunction)
            throw UnarchivableNodeException(nullptr);
        // Enters the names of the function and of its signature, which writeExpression needs for
        // the call's name.
        internFunction(function);
        for (const Symbol* s = function->scope(); s; s = s->scope())
            if (const auto* module = dynamic_cast<const Module*>(s)) addModuleRequirement(module);
        break;
    }
    case ExpressionKind::StackVariable:
    case ExpressionKind::GlobalVariable:
    {
        const auto* variable = static_cast<const Variable*>(symbol);
        if (!variable->storageClass()) throw UnarchivableNodeException(nullptr);
        internType(variable->storageClass());
        internNames(variable);
        break;
    }
    case ExpressionKind::Constant:
    {
        // In a constant node the symbol is the type and the value sits in the node's data, so the
        // data's address serves as the value pointer.
        const auto* type = static_cast<const Type*>(symbol);
        internType(type);
        collectValue(type, &static_cast<const DataNode*>(node)->data);
        break;
    }
    case ExpressionKind::MemberVariable:
        internNames(symbol);
        internType(static_cast<const Variable*>(symbol)->storageClass());
        break;
    case ExpressionKind::Unencodable:
        throw UnarchivableNodeException(nullptr);
    }
    // writeExpression visits the arguments in the same way, so what it writes has been through the
    // checks above.
    for (size_t i = 0; i < node->numArgs(); ++i) collectNode(node->arg(i), depth + 1);
}

void Writer::internText(const std::string& text)
{
    // After freeze an id is a position in the table that is written, so a late entry would shift
    // or clash. The call is refused even if the text is already there. The 0 below is a
    // placeholder until freeze numbers the map.
    if (m_frozen) throw UnarchivableNodeException(nullptr);
    m_nameIds.emplace(text, 0);
}

void Writer::internName(Name name) { internText(textOf(name)); }

void Writer::internNames(const Symbol* symbol)
{
    // Declarations in writePartial use the short name, bodies and references the qualified one, so
    // both are entered together.
    internName(symbol->name());
    internName(symbol->fullyQualifiedName());
}

void Writer::internType(const Type* type)
{
    // Runs ahead of the pattern test, so a pattern type still makes its modules required although
    // its name is not entered.
    for (const Symbol* s = type->scope(); s; s = s->scope())
        if (const auto* module = dynamic_cast<const Module*>(s)) addModuleRequirement(module);
    if (type->isPattern()) return;
    // The map serves as a set here: write goes over its keys to pick the derived types and does
    // not use the number.
    if (type->isArchivable()) m_typeIds.emplace(type, 0);
    internNames(type);
}

bool Writer::archived(const Function* function) const
{
    // Both the collecting and the writing methods ask this, so the functions whose signatures and
    // bodies were checked are the ones written out.
    return function->hasParameterObjects() && !function->isNotArchived() && function->body();
}

void Writer::internFunction(const Function* function)
{
    if (function->isNotArchived() || m_functionIds.count(function)) return;
    // The right side is evaluated before the subscript inserts the new entry, as C++17 guarantees,
    // so the first function gets 1 and the second 2.
    m_functionIds[function] = uint32_t(m_functionIds.size() + 1);
    internNames(function);
    for (int i = 0; i < function->numArgs() + function->numFreeVariables(); ++i)
    {
        // Free variables follow the arguments in one index range: with two arguments and one free
        // variable, i runs from 0 to 2 and 2 is the free one. Without parameter objects there are
        // only types to enter.
        const ParameterVariable* parameter = function->hasParameterObjects() ? function->parameter(i) : nullptr;
        const Type* type = parameter ? parameter->storageClass() : function->argType(i);
        if (parameter) internNames(parameter);
        if (type) internType(type);
    }
    if (const Type* result = function->returnType()) internType(result);
}

void Writer::addModuleRequirement(const Module* module)
{
    // The global module is part of the context itself and is not listed. For others the names are
    // entered because write lists requirements by qualified name.
    if (module == m_context->globalModule()) return;
    m_requiredModules.insert(module);
    internNames(module);
}

void Writer::freeze()
{
    // Both write and writeDocumentation call this, in either order; a second run would append to
    // m_topLevel and m_objectOrder again.
    if (m_frozen) return;
    std::set<const Symbol*> top;
    for (const Symbol* symbol : m_added)
    {
        // Finds the unit a symbol is written in. With module M, its class C and C's method f all
        // added, each leads to M, which becomes the one unit. With only C and f added, C is the
        // unit and M is written as its scope name.
        const Symbol* outermost = symbol;
        for (const Symbol* s = symbol->scope(); s; s = s->scope())
            if (m_addedOrder.count(s)) outermost = s;
        if (top.insert(outermost).second) m_topLevel.push_back(outermost);
        // Has to come before m_frozen is set below, since interning then throws.
        internName(scopeName(outermost));
    }
    // The context's global module is the empty scope name.
    internText("");
    sortUnits(m_topLevel);
    // Ids in first-collected order would do as well; address order is as good and stable per run.
    uint32_t id = 0;
    // Ids start at 1 because writeObjectId uses 0 for null. m_objectOrder is filled in step, so
    // the object with id n is entry n - 1 there and the nth one written.
    for (auto& entry : m_objectIds)
    {
        entry.second = ++id;
        m_objectOrder.push_back(entry.first);
    }
    id = 0;
    // Names count from 0 instead: three texts get 0, 1 and 2 in the map's order, which is the
    // order write puts them out, so an id is the position in the name table.
    for (auto& entry : m_nameIds) entry.second = id++;
    m_frozen = true;
}

Name Writer::scopeName(const Symbol* symbol) const
{
    // The global module is the empty name, whatever the context calls it.
    const Symbol* scope = symbol->scope();
    // A symbol without a scope gives the same null name as one directly in the global module.
    return scope && scope != m_context->globalModule() ? scope->fullyQualifiedName() : Name();
}

void Writer::sortUnits(std::vector<const Symbol*>& symbols) const
{
    // Stable, and ties (overloads) in the order the symbols were added.
    std::stable_sort(symbols.begin(), symbols.end(), [&](const Symbol* a, const Symbol* b) {
        // When neither goes before the other, as with overloads or two alternatives of a union,
        // the order of adding decides.
        if (goesBefore(a, b)) return true;
        if (goesBefore(b, a)) return false;
        return m_addedOrder.at(a) < m_addedOrder.at(b);
    });
}

std::vector<const Symbol*> Writer::childrenOf(const Symbol* symbol) const
{
    // Only added symbols are returned, with overloads taken from the chain behind each table
    // entry. The passes of writePartial and then writeFull each ask again and get the same
    // children in the same order.
    std::vector<const Symbol*> children;
    if (SymbolTable* table = symbol->table())
        for (SymbolTable::Iterator it(table); !it.atEnd(); ++it)
            for (const Symbol* s = it.symbol(); s; s = s->nextOverload())
                if (m_addedOrder.count(s)) children.push_back(s);
    sortUnits(children);
    return children;
}

void Writer::writeObjectId(const Object* object)
{
    if (!object)
    {
        m_out.u32(0);
        return;
    }
    auto entry = m_objectIds.find(object);
    if (entry == m_objectIds.end()) throw UnarchivableObjectException(nullptr);
    // During collection this writes the placeholder 0, which goes only to the scratch sink; the
    // real ids exist once freeze has run.
    m_out.u32(entry->second);
}

void Writer::writeNameId(Name name)
{
    auto entry = m_nameIds.find(textOf(name));
    // A name that was not collected ends the write, since there is no id that could stand for it.
    if (entry == m_nameIds.end()) throw UnarchivableNodeException(nullptr);
    m_out.u32(entry->second);
}

void Writer::writeValue(const Type* type, const void* valuePointer)
{
    // A type with no value form was already refused by collectField, so what is not inline here is
    // an object.
    if (valueForm(type) == ValueForm::Inline)
        type->serialize(*this, valuePointer);
    else
        writeObjectId(objectAt(valuePointer));
}

std::string Writer::write()
{
    // Ids depend on what has been collected, so nothing may be put out before this. On a second
    // call it does nothing and the same tables are written again.
    freeze();
    m_out = ByteSink();
    // Positions are written as changes from the last one, so each archive has to start from the
    // same blank position.
    m_lastSource = Name();
    m_lastLine = m_lastColumn = 0;
    m_out.u32(magicNumber());
    m_out.u32(fileVersionNumber());
    m_out.u32(headerWordSize());
    // Tells whether source positions are in the stream; the test is the one writeAnnotation makes
    // before it writes one.
    m_out.u32(m_annotate && m_context->annotate() ? 1 : 0);
    m_out.u32(uint32_t(m_nameIds.size()));
    for (const auto& entry : m_nameIds) m_out.text(entry.first.data(), entry.first.size());
    // add takes a module off the required set when the module itself is added, but a later symbol
    // can put it back, so modules in this archive are left out again here.
    std::vector<const Module*> required;
    for (const Module* module : m_requiredModules)
        if (!m_addedOrder.count(module)) required.push_back(module);
    m_out.u32(uint32_t(required.size()));
    for (const Module* module : required) writeNameId(module->fullyQualifiedName());
    m_out.u32(uint32_t(m_topLevel.size()));
    // Pass 0 introduces modules, namespaces, classes and unions by name; pass 1 fills in bases,
    // fields, functions, variables and constants. A class A with a field of class B can thus name
    // B even when B is sorted after A.
    for (m_pass = 0; m_pass < 2; ++m_pass)
        for (const Symbol* symbol : m_topLevel) writePartial(symbol, true);
    // Derived types come after the declarations, so the classes they are made from exist, and
    // before the bodies that use them.
    std::vector<const Type*> derived;
    for (const auto& entry : m_typeIds)
    {
        const Type* type = entry.first;
        if ((type->typeFlags() & (Type::ContainerFlag1 | Type::ContainerFlag2 | Type::ContainerFlag3)) ||
            isDerivedType(type))
            derived.push_back(type);
    }
    m_out.u32(uint32_t(derived.size()));
    for (const Type* type : derived)
    {
        if (m_debug) std::cout << "< derived " << type->fullyQualifiedName().str() << std::endl;
        writeNameId(type->fullyQualifiedName());
    }
    for (const Symbol* symbol : m_topLevel) writeFull(symbol, true);
    // Objects come last, when the types they name have been declared; values written earlier refer
    // to them by id only.
    writeObjects();
    return m_out.str();
}

void Writer::writeObjects()
{
    // The roots are listed by id first, then all objects in id order, each as its type's name and
    // its payload. Their own ids are not written, as the position gives them.
    m_out.u32(uint32_t(m_rootObjects.size()));
    for (const Object* object : m_rootObjects) writeObjectId(object);
    m_out.u32(uint32_t(m_objectOrder.size()));
    for (const Object* object : m_objectOrder)
    {
        const Type* type = object->type;
        writeNameId(type->fullyQualifiedName());
        type->serialize(*this, &object);
    }
}

void Writer::writePosition(Name source, uint16_t line, uint16_t column)
{
    if (source != m_lastSource)
    {
        m_out.u8(OpSourceName);
        writeNameId(source);
        m_lastSource = source;
    }
    if (line != m_lastLine)
    {
        m_out.u8(OpSourceLine);
        m_out.u16(line);
        m_lastLine = line;
    }
    if (column != m_lastColumn)
    {
        m_out.u8(OpSourceChar);
        m_out.u16(column);
        m_lastColumn = column;
    }
}

void Writer::writeAnnotation(const Symbol* symbol)
{
    if (!m_annotate || !m_context->annotate()) return;
    if (const Context::SourceRecord* record = m_context->sourceRecordOfSymbol(symbol))
        writePosition(record->file, record->line, record->column);
}

void Writer::writePartial(const Symbol* symbol, bool top)
{
    // A child needs no scope, as it stands inside its parent's child list.
    if (top)
    {
        m_out.u8(OpScope);
        writeNameId(scopeName(symbol));
    }
    // The op and name are the same in both passes, so both walk the same tree. The position is
    // written only in the pass that declares the symbol, which the caller names, so it does not
    // appear twice.
    const auto kind = [&](OpCode op, int positionPass) {
        if (m_pass == positionPass) writeAnnotation(symbol);
        m_out.u8(op);
        writeNameId(symbol->name());
    };
    if (const auto* function = dynamic_cast<const Function*>(symbol); function && archived(function))
    {
        kind(dynamic_cast<const MemberFunction*>(function) ? OpMemberFunction : OpFunction, 1);
        if (m_pass == 1) writePartialFunction(function);
    }
    else if (dynamic_cast<const Alias*>(symbol))
    {
        // Only a marker in both passes; the alias's name and target follow in writeFull, when the
        // types it may refer to are declared.
        if (m_pass == 1) writeAnnotation(symbol);
        m_out.u8(OpAlias);
        if (m_debug && m_pass == 1) std::cout << "< declaration of alias " << symbol->name().str() << std::endl;
    }
    else if (dynamic_cast<const VariantTagType*>(symbol) || isDerivedType(symbol))
        m_out.u8(OpNone);
    else if (dynamic_cast<const VariantType*>(symbol))
    {
        kind(OpVariant, 0);
        if (m_debug && m_pass == 0)
            std::cout << "< declaration of variant type " << symbol->fullyQualifiedName().str() << std::endl;
        // Alternatives appear here only as OpNone, which keeps the child count right; writeFull
        // gives their names and payload types.
        writeChildren(symbol, &Writer::writePartial);
    }
    else if (const auto* type = dynamic_cast<const Class*>(symbol))
    {
        kind(OpClass, 0);
        // Bases and field types may belong to units that come later, so they wait until pass 0 has
        // named all classes.
        if (m_pass == 1)
        {
            m_out.u32(uint32_t(type->superClasses().size()));
            for (const Class* base : type->superClasses()) writeNameId(base->fullyQualifiedName());
            const std::vector<const MemberVariable*> members = ownMembers(type);
            m_out.u32(uint32_t(members.size()));
            for (const MemberVariable* member : members)
            {
                writeNameId(member->name());
                writeNameId(member->storageClass()->fullyQualifiedName());
            }
        }
        else if (m_debug)
            std::cout << "< declaration of class " << type->fullyQualifiedName().str() << std::endl;
        writeChildren(symbol, &Writer::writePartial);
    }
    else if (dynamic_cast<const Module*>(symbol) || dynamic_cast<const Namespace*>(symbol))
    {
        const bool module = dynamic_cast<const Module*>(symbol) != nullptr;
        kind(module ? OpModule : OpNamespace, 0);
        if (m_debug && m_pass == 0)
            std::cout << (module ? "< declaration of module " : "< declaration of namespace ")
                      << symbol->fullyQualifiedName().str() << std::endl;
        writeChildren(symbol, &Writer::writePartial);
    }
    else if (dynamic_cast<const ParameterVariable*>(symbol))
        m_out.u8(OpNone);
    else if (const auto* variable = dynamic_cast<const Variable*>(symbol);
             variable && (dynamic_cast<const StackVariable*>(symbol) || dynamic_cast<const GlobalVariable*>(symbol)))
    {
        // Parameters were turned away above, since they are written with their function. In pass 0
        // a variable is just its op and name, without a child list.
        kind(dynamic_cast<const StackVariable*>(symbol) ? OpStackVariable : OpGlobalVariable, 1);
        if (m_pass == 1)
        {
            writeNameId(variable->storageClass()->fullyQualifiedName());
            m_out.u32(variable->attributes());
            writeChildren(symbol, &Writer::writePartial);
            if (m_debug) std::cout << "< declaration of " << *symbol << std::endl;
        }
    }
    else if (const auto* constant = dynamic_cast<const SymbolicConstant*>(symbol))
    {
        kind(OpSymbolicConstant, 1);
        if (m_pass == 1)
        {
            writeNameId(constant->type()->fullyQualifiedName());
            // An object value puts only its id here, as the object itself comes at the end of the
            // archive.
            writeValue(constant->type(), &constant->value());
            writeChildren(symbol, &Writer::writePartial);
            if (m_debug) std::cout << "< declaration of symbolic constant " << *symbol << std::endl;
        }
    }
    else
        m_out.u8(OpNone);
}

void Writer::writePartialFunction(const Function* function)
{
    // The id is there because add ran internFunction on the function; writeFunctionBody writes the
    // same id to tie the body to this declaration.
    m_out.u32(m_functionIds.at(function));
    writeNameId(function->returnType()->fullyQualifiedName());
    // The count includes a method's receiver although it is not among the parameters that follow.
    // A method with 3 arguments and 1 free variable writes 3 and 1, then the three entries for i =
    // 1 to 3.
    m_out.u32(uint32_t(function->numArgs()));
    m_out.u32(uint32_t(function->numFreeVariables()));
    m_out.u32(function->baseAttributes());
    // A method's receiver is declared again by the reader.
    const int first = dynamic_cast<const MemberFunction*>(function) ? 1 : 0;
    for (int i = first; i < function->numArgs() + function->numFreeVariables(); ++i)
    {
        const ParameterVariable* parameter = function->parameter(i);
        const Type* type = parameter->storageClass();
        writeNameId(parameter->name());
        writeNameId(type->fullyQualifiedName());
        // A free variable has no default of its own in the archive; its flag byte is still
        // written, as 0, so all entries have the same shape.
        const bool free = i >= function->numArgs();
        const bool hasDefault = !free && parameter->hasDefault();
        m_out.u8(hasDefault ? 1 : 0);
        if (hasDefault) writeValue(type, &parameter->defaultValue());
    }
    if (m_debug) std::cout << "< declaration of " << function->fullyQualifiedName().str() << std::endl;
}

void Writer::writeChildren(const Symbol* symbol, void (Writer::*write)(const Symbol*, bool))
{
    // An empty list is the single op without a count. Otherwise each child writes at least one op,
    // OpNone if nothing else, so the count matches what follows.
    const std::vector<const Symbol*> children = childrenOf(symbol);
    if (children.empty())
    {
        m_out.u8(OpNoChildren);
        return;
    }
    m_out.u8(OpChildren);
    m_out.u32(uint32_t(children.size()));
    for (const Symbol* child : children) (this->*write)(child, false);
}

void Writer::writeFull(const Symbol* symbol, bool top)
{
    if (top)
    {
        m_out.u8(OpScope);
        writeNameId(scopeName(symbol));
    }
    // The qualified name is used here, unlike in writePartial, because the symbol was declared
    // earlier and is now referred to.
    const auto kind = [&](OpCode op) {
        m_out.u8(op);
        writeNameId(symbol->fullyQualifiedName());
    };
    if (const auto* function = dynamic_cast<const Function*>(symbol); function && archived(function))
    {
        kind(dynamic_cast<const MemberFunction*>(function) ? OpMemberFunction : OpFunction);
        writeFunctionBody(function);
    }
    else if (const auto* alias = dynamic_cast<const Alias*>(symbol))
    {
        kind(OpAlias);
        if (m_debug) std::cout << "< declaration of alias " << symbol->name().str() << std::endl;
        writeNameId(alias->name());
        writeNameId(alias->alias()->fullyQualifiedName());
    }
    else if (isDerivedType(symbol))
        m_out.u8(OpNone);
    else if (const auto* tag = dynamic_cast<const VariantTagType*>(symbol))
    {
        // An alternative is declared only at this point, so its payload type can be any type the
        // passes or the derived table brought in.
        kind(OpVariantTag);
        if (m_debug)
            std::cout << "< declaration of variant tag type " << symbol->fullyQualifiedName().str() << std::endl;
        writeNameId(tag->name());
        writeNameId(tag->representationType()->fullyQualifiedName());
    }
    else if (dynamic_cast<const VariantType*>(symbol) || dynamic_cast<const Class*>(symbol))
    {
        kind(dynamic_cast<const VariantType*>(symbol) ? OpVariant : OpClass);
        writeChildren(symbol, &Writer::writeFull);
    }
    else if (dynamic_cast<const Module*>(symbol) || dynamic_cast<const Namespace*>(symbol))
    {
        kind(dynamic_cast<const Module*>(symbol) ? OpModule : OpNamespace);
        writeChildren(symbol, &Writer::writeFull);
    }
    else if (dynamic_cast<const ParameterVariable*>(symbol))
        m_out.u8(OpNone);
    else if (dynamic_cast<const StackVariable*>(symbol))
        kind(OpStackVariable);
    else if (dynamic_cast<const GlobalVariable*>(symbol))
        kind(OpGlobalVariable);
    else
        m_out.u8(OpNone);
}

void Writer::writeFunctionBody(const Function* function)
{
    if (m_debug) std::cout << "< writing function " << *function << std::endl;
    // Overloads share a qualified name, so the id is what tells which declaration this body
    // belongs to.
    m_out.u32(m_functionIds.at(function));
    // writePartial reads m_pass, so the function's own children borrow it for two passes of their
    // own and the caller's value is put back afterwards.
    const int pass = m_pass;
    for (m_pass = 0; m_pass < 2; ++m_pass) writeChildren(function, &Writer::writePartial);
    m_pass = pass;
    // Follows the declarations of the local symbols, because the expression names the stack
    // variables among them.
    writeExpression(function->body());
    writeChildren(function, &Writer::writeFull);
}

void Writer::writeExpression(const Node* node)
{
    const Symbol* symbol = node->symbol;
    const size_t n = node->numArgs();
    switch (expressionKind(node))
    {
    case ExpressionKind::Call:
    {
        // Written in prefix order: the op, its name and argument count, then the arguments. A call
        // f(x, 1) becomes the call op, f, 2, then the ops for x and for the constant.
        const auto* function = static_cast<const Function*>(symbol);
        const OpCode op = callOp(node);
        m_out.u8(op);
        if (op != OpNoOp)
        {
            writeNameId(function->fullyQualifiedName());
            m_out.u32(uint32_t(n));
        }
        // The data of a data-node call (a block's frame size) travels with it.
        if (function->isDataNode()) m_out.bytes(static_cast<const DataNode*>(node)->data._bytes, sizeof(Value));
        break;
    }
    case ExpressionKind::StackVariable:
    case ExpressionKind::GlobalVariable:
    {
        // The node's type, not the variable's, decides between reference and value, since one
        // variable can be used both ways in a body.
        const bool reference = node->type() && node->type()->isReferenceType();
        const bool stack = expressionKind(node) == ExpressionKind::StackVariable;
        m_out.u8(stack ? (reference ? OpStackReference : OpStackValue)
                       : (reference ? OpGlobalReference : OpGlobalValue));
        writeNameId(symbol->fullyQualifiedName());
        break;
    }
    case ExpressionKind::Constant:
    {
        const auto* type = static_cast<const Type*>(symbol);
        m_out.u8(OpConstant);
        writeNameId(type->fullyQualifiedName());
        // An object constant becomes an id here; collectNode made that object a root.
        writeValue(type, &static_cast<const DataNode*>(node)->data);
        break;
    }
    case ExpressionKind::MemberVariable:
    {
        const bool reference = node->type() && node->type()->isReferenceType();
        m_out.u8(reference ? OpMemberReference : OpMemberValue);
        writeNameId(symbol->fullyQualifiedName());
        break;
    }
    case ExpressionKind::Unencodable:
        throw UnarchivableNodeException(nullptr);
    }
    for (size_t i = 0; i < n; ++i) writeExpression(node->arg(i));
}

size_t Writer::writeDocumentation(std::ostream& out)
{
    // Numbers the tables as write does, so symbols have to be added before this is called too.
    freeze();
    // Nothing is printed without symbols or a process. If there are symbols but none is
    // documented, the empty block is still printed and the result is 0.
    if (m_added.empty() || !m_process) return 0;
    std::ostringstream text;
    size_t documented = 0;
    for (const Symbol* symbol : m_added)
    {
        auto entry = m_process->documentation.find(symbol);
        if (entry == m_process->documentation.end() || !entry->second) continue;
        const Object* object = entry->second;
        text << symbol->fullyQualifiedName().str() << " ";
        // Takes the address of the object pointer, as a value of an object type is the slot that
        // holds it.
        object->type->outputValue(text, const_cast<void*>(static_cast<const void*>(&object)), true);
        text << "\n";
        ++documented;
    }
    out << "documentation: {\n" << text.str() << "\n}\n";
    return documented;
}

} // namespace Archive
} // namespace Qz
