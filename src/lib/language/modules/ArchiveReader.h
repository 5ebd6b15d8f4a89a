#ifndef QZ_MODULES_ARCHIVEREADER_H
#define QZ_MODULES_ARCHIVEREADER_H

#include "core/Name.h"
#include "exec/Value.h"
#include "modules/ArchiveFormat.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Qz {

class Class;
class Context;
class Function;
class FunctionType;
class Module;
class Node;
class NodeAssembler;
class Object;
class ParameterVariable;
class Process;
class Symbol;
class SymbolicConstant;
class Type;
class Variable;
class VariantType;

namespace Archive {

// Rebuilds a module from an archive in a running context, through a node
// assembler of its own. The bytes are untrusted: every text, count, id and
// op is checked against the bytes left and the table it indexes before it is
// used, nesting is bounded, and any stop throws ArchiveReadFailureException
// (ArchiveUnknownFormatException for a file of another format). The
// collector is off while the read's tables hold raw pointers; the module's
// initialisation functions run after the tables are released, collector on.
class Reader
{
  public:
    Reader(Process* process, Context* context);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void setDebugOutput(bool on) { m_debug = on; }
    // Without it the initialisation functions are left unrun (fuzzing).
    void setRunInitFunctions(bool on) { m_runInit = on; }

    void read(const char* data, size_t size);
    // The modules the read created (not those that existed already).
    const std::vector<Module*>& modulesCreated() const { return m_modulesCreated; }

    // The primitives the types' deserialize hooks read payloads with.
    void readBytes(void* out, size_t n) { m_in->bytes(out, n); }
    std::string readText() { return m_in->text(); }
    uint32_t readObjectId() { return m_in->u32(); }
    uint32_t readU32() { return m_in->u32(); }
    uint64_t readU64() { return m_in->u64(); }
    uint8_t readByte() { return m_in->u8(); }
    // The function of that qualified name a function value binds: the
    // overload of that type, or for the type of values not yet bound to an
    // overload, the first. Flags other than the native bit end the read.
    const Function* functionOfType(Name name, const Type* type, bool native);
    // A u64 count of items of at least that many bytes each, checked
    // against the bytes left.
    uint64_t readCount(size_t minimumItemBytes);
    Name readNameId();
    // The object of an id, null for 0; an id beyond the objects or an object
    // that is not of the type the place holds ends the read.
    Object* objectOfId(uint64_t id, const Type* expected);

    // Prints the line, if any, and ends the read with ArchiveReadFailureException.
    [[noreturn]] void fail(const std::string& line = std::string());

  private:
    uint32_t readCount32(size_t minimumItemBytes);
    void readDeclarations(size_t size);
    void runInitFunctions();
    void readNameTable();
    void readRequiredModules();
    void readScope();
    void readPositions();
    void readPartial(bool top = true);
    // A child list, each child read with the member function.
    void readChildren(void (Reader::*read)(bool));
    void readPartialChildren();
    // Reads children with the scope as the current one.
    void readChildrenIn(Symbol* scope, void (Reader::*readChildren)());
    void readPartialModule(Name name);
    void readPartialNamespace(Name name);
    void readPartialClass(Name name);
    void readPartialVariant(Name name);
    void readPartialVariable(Name name, bool stack);
    void readPartialConstant(Name name);
    // A method's receiver is declared from the class being completed.
    void readPartialFunction(Name name, bool method);
    void readFull(bool top = true);
    void readFullChildren();
    void readAlias(Name name);
    void readFunctionBody(Name name);
    Node* readExpression(int depth);
    Node* readCall(uint8_t op, int depth);
    void readDerivedTypes();
    void readObjects();
    void fixObjectIds();
    Value readValue(const Type* type, bool& isObject);
    const Type* findType(Name name);
    const Function* findFunction(Name name);
    const Variable* findStackVariableInScope(Name name);
    Symbol* lookUpChild(Name name) const;
    void record(Symbol* symbol);
    void enter();
    void leave() { --m_depth; }

    Process* m_process;
    Context* m_context;
    bool m_debug = false;
    bool m_runInit = true;
    bool m_collectorOff = true;
    NodeAssembler* m_assembler = nullptr;
    ByteSource* m_in = nullptr;
    std::vector<Name> m_names;
    std::vector<Object*> m_objects;
    std::map<const char*, Symbol*> m_symbolsByName;
    int m_pass = 0;
    int m_depth = 0;
    std::vector<Function*> m_functionsRead;
    std::map<uint32_t, Function*> m_functionsById;
    std::map<const Function*, bool> m_bodiesRead;
    std::vector<std::pair<Node*, uint32_t>> m_constantsToFix;
    std::vector<std::pair<ParameterVariable*, uint32_t>> m_defaultsToFix;
    std::vector<std::pair<SymbolicConstant*, uint32_t>> m_symbolicConstantsToFix;
    std::vector<Module*> m_modulesCreated;
    std::set<Class*> m_classesCreated;
    std::set<VariantType*> m_variantsCreated;
    std::vector<Function*> m_initFunctions;
    Symbol* m_current = nullptr;
    Function* m_function = nullptr;
};

} // namespace Archive
} // namespace Qz

#endif
