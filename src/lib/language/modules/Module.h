#ifndef QZ_MODULES_MODULE_H
#define QZ_MODULES_MODULE_H

#include "core/Name.h"
#include "core/Symbol.h"

#include <string>
#include <vector>

namespace Qz {

class Context;
class Process;

// A named scope of the global module, the base of every built-in and
// extension module, and the loader of modules by name: for each directory of
// the module path, the first readable of name.so (a native library),
// name.qzc (an archive) and name.qz (source) decides that directory.
class Module : public Symbol
{
  public:
    // What a native module library exports as QzInitialize.
    using InitFunction = Module* (*)(const char* name, Context* context, Process* process);

    struct DSOInterface
    {
        InitFunction init;
        std::string path;
        void* handle;
    };

    Module(Context* context, const char* name);
    ~Module() override;

    // The module already in the global module, or the first one that loads
    // from the module path; null when none does. Names other than letters,
    // digits, "_" and inner dots are never looked for on disk.
    static Module* load(Name name, Process* process, Context* context);
    static Module* loadDSO(const std::string& path, Name name, int unused, Process* process, Context* context);
    static Module* loadQZC(const std::string& path, Name name, Process* process, Context* context);
    static Module* loadSource(const std::string& path, Name name, Process* process, Context* context);
    static int findDSOModule(const std::string& path);
    static bool fileOK(const std::string& path);
    // True for a name made of letters, digits, "_" and dots that neither
    // begins nor ends with a dot nor holds two in a row.
    static bool validModuleName(const char* name);

    static void setCompileOnDemand(bool compile, bool documentation);
    static void setDebugArchive(bool debug);

    const GCString& location() const { return m_location; }
    void setLocation(const std::string& path) { m_location = GCString(path.c_str()); }

    // The module's documentation file: beside its location, else on the
    // module path; empty when there is none. Searched once.
    const GCString& findAssociatedDocFile();
    const GCString& docLocation();
    bool hasDocFile();
    // Reads the documentation file once ("INFO: loading" it); false without one.
    bool loadDocs(Process* process, Context* context);

    static std::vector<DSOInterface> _dsoModules;
    static bool _compileOnDemand;
    static bool _compileDocs;
    static bool _debugArchive;

  private:
    GCString m_location;
    GCString m_documentationFile;
    bool m_documentationLoaded = false;
    bool m_documentationSearched = false;
};

} // namespace Qz

#endif
