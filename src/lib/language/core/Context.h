#ifndef QZ_CORE_CONTEXT_H
#define QZ_CORE_CONTEXT_H

#include "core/Name.h"
#include "core/NamePool.h"

#include <string>
#include <string_view>
#include <vector>

namespace Qz {

class Exception;
class Object;
class Symbol;
class Type;

// The root object of one language world: the name pool and the global scope
// every qualified name starts from. Abstract: the language context supplies
// the built-in types and what it needs of the compiler.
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

    // A language exception object made from a native run-time error.
    virtual Object* exceptionObject(Exception& e) = 0;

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

    Symbol* globalModule() const { return m_globalModule; }

    bool archiving() const { return m_archiving; }
    void setArchiving(bool on) { m_archiving = on; }
    bool annotate() const { return m_annotate; }
    void setAnnotate(bool on) { m_annotate = on; }

    // Types the language context creates and the engine reads.
    const Type* unresolvedType() const { return m_unresolvedType; }
    const Type* nilType() const { return m_nilType; }

  protected:
    void setUnresolvedType(const Type* type) { m_unresolvedType = type; }
    void setNilType(const Type* type) { m_nilType = type; }

  private:
    mutable NamePool m_namePool;
    Name m_firstName;
    Name m_secondName;
    Symbol* m_globalModule;
    bool m_archiving;
    bool m_annotate;
    const Type* m_unresolvedType;
    const Type* m_nilType;
};

} // namespace Qz

#endif
