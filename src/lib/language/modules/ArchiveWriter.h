#ifndef QZ_MODULES_ARCHIVEWRITER_H
#define QZ_MODULES_ARCHIVEWRITER_H

#include "core/Name.h"
#include "modules/ArchiveFormat.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Qz {

class Context;
class Function;
class Module;
class Node;
class Object;
class Process;
class Symbol;
class Type;

namespace Archive {

// Turns the symbols compiled from one source into an archive. Collection
// enters every name, type, function, module and object the output refers to
// and refuses what the format cannot encode; write then numbers the tables
// and produces the bytes. The collector stays off while the tables hold raw
// pointers.
class Writer
{
  public:
    Writer(Process* process, Context* context);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void setDebugOutput(bool on) { m_debug = on; }
    void setAnnotate(bool on) { m_annotate = on; }

    // The symbols whose source record names that source, in source order.
    void collectSymbolsFromFile(Name source, std::vector<const Symbol*>& out) const;
    // Names of the symbols and of what they depend on.
    void collectNames(const std::vector<const Symbol*>& symbols, std::set<std::string>& names) const;

    void add(const std::vector<const Symbol*>& symbols);
    void add(const std::set<std::string>& names);
    // Enters a symbol to archive; UnarchivableObjectException or
    // UnarchivableNodeException for what the format cannot hold.
    void add(const Symbol* symbol);
    void add(const Object* object);

    // The archive's bytes.
    std::string write();
    // The documentation text; the number of documented symbols.
    size_t writeDocumentation(std::ostream& out);

    // The primitives the types' serialize hooks write payloads with.
    void writeObjectId(const Object* object);
    void writeNameId(Name name);
    void writeByte(uint8_t value) { m_out.u8(value); }
    void writeU16(uint16_t value) { m_out.u16(value); }
    void writeU32(uint32_t value) { m_out.u32(value); }
    void writeU64(uint64_t value) { m_out.u64(value); }
    void writeBytes(const void* data, size_t n) { m_out.bytes(data, n); }

  private:
    void collect(const Object* object);
    void collectRecursive(const Symbol* symbol);
    void collectNode(const Node* node, int depth);
    // A value a declaration or a constant node holds: its object is a root.
    void collectValue(const Type* type, const void* valuePointer);
    // A value held by an object.
    void collectField(const Type* type, const void* valuePointer);
    // The fields of an object of that type, or of one held in place.
    void collectContents(const Type* type, const Object* object);
    void trySerialize(const Type* type, const void* valuePointer);
    void internName(Name name);
    void internText(const std::string& text);
    void internNames(const Symbol* symbol);
    void internType(const Type* type);
    void internFunction(const Function* function);
    void addModuleRequirement(const Module* module);
    void freeze();

    bool archived(const Function* function) const;
    std::vector<const Symbol*> childrenOf(const Symbol* symbol) const;
    void sortUnits(std::vector<const Symbol*>& symbols) const;
    Name scopeName(const Symbol* symbol) const;
    void writeValue(const Type* type, const void* valuePointer);
    void writeText(Name name);
    void writeAnnotation(const Symbol* symbol);
    void writePosition(Name source, uint16_t line, uint16_t column);
    void writePartial(const Symbol* symbol, bool top);
    void writePartialFunction(const Function* function);
    void writeFull(const Symbol* symbol, bool top);
    // The symbol's children, each written with the member function.
    void writeChildren(const Symbol* symbol, void (Writer::*write)(const Symbol*, bool));
    void writeFunctionBody(const Function* function);
    void writeExpression(const Node* node);
    void writeObjects();

    Process* m_process;
    Context* m_context;
    bool m_debug = false;
    bool m_annotate = false;
    bool m_frozen = false;
    ByteSink m_out;
    std::map<const Object*, uint32_t> m_objectIds;
    std::vector<const Object*> m_objectOrder;
    std::set<const Object*> m_rootObjects;
    std::map<const Type*, uint32_t> m_typeIds;
    std::map<const Function*, uint32_t> m_functionIds;
    std::map<std::string, uint32_t> m_nameIds;
    std::set<const Module*> m_requiredModules;
    std::vector<const Symbol*> m_added;
    std::map<const Symbol*, size_t> m_addedOrder;
    std::vector<const Symbol*> m_topLevel;
    int m_pass = 0;
    Name m_lastSource;
    uint16_t m_lastLine = 0;
    uint16_t m_lastColumn = 0;
};

} // namespace Archive
} // namespace Qz

#endif
