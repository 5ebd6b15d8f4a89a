/*
 * Finds a module by name, brings it in from a native library, an archive or source text, and
 * locates its documentation. Module::load asks the global module first and then walks the module
 * path, where a loader that returns null sends it on to the next directory. Errors thrown while
 * source is evaluated or an archive is read are printed and turned into a failed result, but an
 * output file that cannot be written during compilation on demand raises an exception. The static
 * flags, the list of opened libraries and the set of archives being read are shared by all loads.
 */
#include "modules/Module.h"

#include "core/ArchivingPaused.h"
#include "core/Context.h"
#include "core/Type.h"
#include "exec/QzProcess.h"
#include "exec/Value.h"
#include "exec/Exception.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"
#include "modules/Environment.h"
#include "modules/FileReplacement.h"

#include <cctype>
#include <dlfcn.h>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Qz {

// An entry is added only after the library's initialiser has returned a module.
std::vector<Module::DSOInterface> Module::_dsoModules;
bool Module::_compileOnDemand = false;
bool Module::_compileDocs = false;
bool Module::_debugArchive = false;

namespace {

Module* findLoaded(Name name, Context* context)
{
    // Symbols of one name form an overload chain, so the whole chain is searched for a Module;
    // another kind of symbol with that name does not hide it.
    Symbol* found = context->globalModule()->findSymbolByQualifiedName(name, true);
    for (Symbol* s = found ? found->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* module = dynamic_cast<Module*>(s)) return module;
    return nullptr;
}

std::string inDirectory(std::string path, const std::string& file)
{
    // An empty directory adds no slash, which leaves the bare file name, relative to the working
    // directory.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + file;
}

// The modification time of a file, or -1.
long long modificationTime(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return -1;
    // Whole nanoseconds let a source saved in the same second as its archive still count as newer,
    // where the file system records times that finely.
    return (long long)status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
}

// The loaded module of that name, now known to come from path.
Module* locatedModule(Name name, const std::string& path, Context* context)
{
    // Evaluating a file does not hand back what it declared, so the module is looked up by name
    // afterwards. A file that declared no such module gives null.
    Module* module = findLoaded(name, context);
    if (module) module->setLocation(path);
    return module;
}

// Runs one load, reporting what stopped it under a line naming the module;
// false when something did.
template <typename Load>
bool reportingFailures(const char* kind, const std::string& path, Load load)
{
    const auto header = [&] {
        std::cerr << "ERROR: while loading " << kind << " module \"" << path << "\"" << std::endl;
    };
    // Nothing thrown by the load passes this point; the caller learns of it from the false result
    // alone, and whatever was declared before the throw is not undone here.
    try
    {
        load();
        return true;
    }
    catch (const TypedValue& thrown)
    {
        header();
        std::cerr << "ERROR: caught ";
        // The thrown value is printed by its own type, so without a type only a fixed text is
        // possible.
        if (thrown.type)
        {
            thrown.type->output(std::cerr);
            std::cerr << ": ";
            thrown.type->outputValue(std::cerr, thrown.value, true);
        }
        else
            std::cerr << "unknown internal exception";
        std::cerr << std::endl;
    }
    catch (const std::exception& e)
    {
        header();
        std::cerr << "ERROR: " << e.what() << std::endl;
    }
    catch (...)
    {
        header();
        std::cerr << "ERROR: unknown exception" << std::endl;
    }
    return false;
}

// Evaluates a source module's file, reporting what stopped it; false when
// something did (the module may exist all the same, half declared).
bool evaluateSource(const std::string& path, Process* process, Context* context)
{
    const Context::ReadingSource source(context, path);
    return reportingFailures("source", path, [&] { context->evalFile(path.c_str(), process, {}); });
}

// Loads the source with every symbol and node marked for the archive, then
// writes name.qzc (and with documentation, name.qzd) beside it.
Module* compileOnDemand(const std::string& qz, const std::string& qzc, Name name, Process* process, Context* context)
{
    const bool archiving = context->archiving();
    // The destructor puts the archiving flag back on every way out: the early returns, the normal
    // end and the exceptions thrown below.
    struct Restore
    {
        Context* context;
        bool archiving;
        ~Restore() { context->setArchiving(archiving); }
    } restore{context, archiving};
    context->setArchiving(true);
    context->setAnnotate(true);
    const bool evaluated = evaluateSource(qz, process, context);
    Module* module = locatedModule(name, qz, context);
    // A source that stopped on an error is not archived: its archive would
    // give the half-declared module without a word on every later run.
    if (!module || !evaluated) return module;
    std::string bytes;
    std::ostringstream documentation;
    size_t documented = 0;
    try
    {
        Archive::Writer writer(process, context);
        writer.setDebugOutput(Module::_debugArchive);
        writer.setAnnotate(true);
        std::vector<const Symbol*> symbols;
        // The names are gathered from the symbols found here, so this call has to come first, and
        // both sets must be added before write() produces the bytes.
        writer.collectSymbolsFromFile(context->internName(qz), symbols);
        std::set<std::string> names;
        writer.collectNames(symbols, names);
        writer.add(symbols);
        writer.add(names);
        // The archive is built completely in memory, so an Exception up to here leaves an existing
        // file on disk untouched.
        bytes = writer.write();
        if (Module::_compileDocs) documented = writer.writeDocumentation(documentation);
    }
    catch (const Exception& e)
    {
        // The module is loaded from its source all the same, every time.
        std::cerr << "WARNING: unable to compile " << qzc << ": " << e.what() << std::endl;
        return module;
    }
    // Unlike a failure of the writer above, a file that cannot be replaced ends the load with an
    // exception, although the module itself is already there.
    if (!replaceFile(qzc, bytes))
    {
        std::cerr << "ERROR: Unable to open output file" << std::endl;
        throw FileOpenErrorException(nullptr);
    }
    std::cout << "INFO: compiled " << qzc << std::endl;
    // Zero when documentation is switched off or there was none to write; no documentation file is
    // made then.
    if (documented)
    {
        // Only the last letter changes: "m.qzc" loses its "c" and becomes "m.qzd".
        const std::string qzd = qzc.substr(0, qzc.size() - 1) + "d";
        if (!replaceFile(qzd, documentation.str()))
        {
            std::cerr << "ERROR: Unable to open output file" << std::endl;
            throw FileOpenErrorException(nullptr);
        }
        std::cout << "INFO: compiled " << qzd << std::endl;
    }
    return module;
}

// The archives being read, so that one requiring itself fails instead of recursing.
std::set<std::string>& archivesBeingRead()
{
    // The entries are the paths as text; loadQZC adds one before reading and removes it
    // afterwards.
    static std::set<std::string> reading;
    return reading;
}

} // namespace

Module::Module(Context* context, const char* name) : Symbol(context, name) { setStateBits(ScopeBit); }

Module::~Module() = default;

bool Module::validModuleName(const char* name)
{
    if (!name || !*name || *name == '.') return false;
    // Starting from a dot lets one test cover a leading dot and a doubled one, and after the loop
    // previous holds the last character for the final test. So "a.b_2" passes, "a..b" fails at the
    // second dot and "a." at the return.
    char previous = '.';
    for (const char* p = name; *p; previous = *p++)
    {
        // isalnum is undefined for negative values, which a plain char holding a byte above 127
        // can have.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '.' ? previous == '.' : !(std::isalnum(c) || c == '_')) return false;
    }
    return previous != '.';
}

bool Module::fileOK(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

int Module::findDSOModule(const std::string& path)
{
    // Paths are compared as text, so the same library reached under another spelling counts as
    // unknown.
    for (size_t i = 0; i < _dsoModules.size(); ++i)
        if (path == _dsoModules[i].path) return int(i);
    return -1;
}

void Module::setCompileOnDemand(bool compile, bool documentation)
{
    // The documentation flag has an effect only together with the first one, because only
    // compileOnDemand looks at it.
    _compileOnDemand = compile;
    _compileDocs = documentation;
}

void Module::setDebugArchive(bool debug) { _debugArchive = debug; }

Module* Module::load(Name name, Process* process, Context* context)
{
    // This comes before any look at the disk, so a module already in the global module wins over a
    // file of the same name.
    if (Module* loaded = findLoaded(name, context)) return loaded;
    // The name becomes part of file names and of what dlopen is given.
    if (!validModuleName(name.c_str())) return nullptr;
    const Environment::Strings directories = Environment::modulePath();
    const std::string file = name.str();
    for (const std::string& directory : directories)
    {
        Module* module = nullptr;
        // A readable library settles this directory even if it fails to load: the archive and
        // source beside it are then passed over and the search moves on to the next directory.
        if (const std::string so = inDirectory(directory, file + ".so"); fileOK(so))
            module = loadDSO(so, name, 0, process, context);
        else if (const std::string qzc = inDirectory(directory, file + ".qzc"),
                 qz = inDirectory(directory, file + ".qz");
                 fileOK(qzc) && !(_compileOnDemand && fileOK(qz) && modificationTime(qz) > modificationTime(qzc)))
        {
            // An archive older than its source gets here only when compiling on demand is off;
            // with it on, a strictly newer source skips this branch and is compiled again. Equal
            // times count as up to date.
            module = loadQZC(qzc, name, process, context);
            // Compiling on demand, the archive stands for the source beside
            // it: one that does not load is made again from that source.
            if (!module && _compileOnDemand && fileOK(qz)) module = compileOnDemand(qz, qzc, name, process, context);
        }
        else if (fileOK(qz))
            module = _compileOnDemand ? compileOnDemand(qz, qzc, name, process, context)
                                      : loadSource(qz, name, process, context);
        if (module) return module;
    }
    return nullptr;
}

Module* Module::loadDSO(const std::string& path, Name name, int, Process* process, Context* context)
{
    if (const int known = findDSOModule(path); known >= 0)
    {
        Module* module;
        {
            // The inner block ends the pause as soon as the initialiser has returned.
            const ArchivingPaused off(context);
            module = _dsoModules[size_t(known)].init(name.c_str(), context, process);
        }
        if (module) return module;
        std::cerr << "WARNING: error intializing already loaded compiled module " << path << std::endl;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at some later call,
    // and RTLD_GLOBAL offers its symbols to libraries opened after it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
    {
        // dlerror clears its message when read, so it is called once and the result kept; it may
        // be null.
        const char* why = dlerror();
        std::cerr << "ERROR trying to open " << path << std::endl << (why ? why : "") << std::endl;
        return nullptr;
    }
    // The lookup is by the plain name, so the library has to export it with C linkage. The cast
    // checks nothing: a different signature would only show up when the function is called.
    auto init = reinterpret_cast<InitFunction>(dlsym(handle, "QzInitialize"));
    if (!init)
    {
        const char* why = dlerror();
        std::cerr << "WARING: there is a bogus compiled module at " << path << std::endl
                  << (why ? why : "") << std::endl;
        return nullptr;
    }
    Module* module;
    {
        const ArchivingPaused off(context);
        const Context::ReadingSource source(context, path);
        module = init(name.c_str(), context, process);
    }
    if (!module)
    {
        std::cerr << "WARNING: unable to intialize compiled module " << path << std::endl;
        return nullptr;
    }
    // The library stays open because the code of its modules lives in it. A later load of the same
    // path finds this entry and calls init again without opening the file.
    _dsoModules.push_back({init, path, handle});
    module->setLocation(path);
    return module;
}

Module* Module::loadQZC(const std::string& path, Name name, Process* process, Context* context)
{
    // Prints the error and yields null, so each failing exit can simply return its result.
    const auto failed = [&] {
        std::cerr << "ERROR: failed to load qzc file " << path << std::endl;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return failed();
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The insertion fails if this path is already being read further up the call chain. A bad read
    // is tested first and so leaves no entry behind to remove.
    if (in.bad() || !archivesBeingRead().insert(path).second) return failed();
    Module* result = nullptr;
    const bool read = reportingFailures("qzc", path, [&] {
        Archive::Reader reader(process, context);
        reader.setDebugOutput(_debugArchive);
        const Context::ReadingSource source(context, path);
        reader.read(bytes.data(), bytes.size());
        for (Module* module : reader.modulesCreated())
        {
            module->setLocation(path);
            const std::string own = module->name().str();
            // The path must end in the module's name followed by four characters, the length of
            // ".qzc". For "/lib/foo.qzc" and "foo" the comparison starts at 12 - 3 - 4 = 5. Only
            // the end has to match, so "a.b.qzc" also accepts a module named "b"; of several
            // matches the last one stays.
            if (path.size() >= own.size() + 4 && path.compare(path.size() - own.size() - 4, own.size(), own) == 0)
                result = module;
        }
    });
    // Reached after a failed read too, since exceptions were caught above; an entry left behind
    // would make every later load of this path fail.
    archivesBeingRead().erase(path);
    if (!read) return failed();
    // An archive that was read without trouble but holds no module of a matching name yields an
    // empty module, not null, so load() stops searching.
    return result ? result : new Module(context, name.c_str());
}

Module* Module::loadSource(const std::string& path, Name name, Process* process, Context* context)
{
    // The result is not needed: the error has been printed, and a source that stopped halfway
    // still gives its module if that was declared by then.
    evaluateSource(path, process, context);
    return locatedModule(name, path, context);
}

const GCString& Module::findAssociatedDocFile()
{
    // A search that found nothing is remembered as well, so a documentation file that appears
    // later goes unnoticed by this module.
    if (m_documentationSearched) return m_documentationFile;
    const std::string location(m_location.c_str());
    // Exchanges the extension, turning "/lib/foo.so" into "/lib/foo.qzd". A module without a
    // location has no dot to find and goes straight to the module path.
    if (const size_t dot = location.rfind('.'); dot != std::string::npos)
        if (const std::string beside = location.substr(0, dot) + ".qzd"; fileOK(beside))
            m_documentationFile = GCString(beside.c_str());
    if (m_documentationFile.empty())
    {
        for (const std::string& directory : Environment::modulePath())
        {
            if (const std::string onPath = inDirectory(directory, name().str() + ".qzd"); fileOK(onPath))
            {
                m_documentationFile = GCString(onPath.c_str());
                break;
            }
        }
    }
    m_documentationSearched = true;
    return m_documentationFile;
}

const GCString& Module::docLocation()
{
    if (!m_documentationLoaded && !m_documentationSearched) findAssociatedDocFile();
    return m_documentationFile;
}

bool Module::hasDocFile() { return m_documentationLoaded || !docLocation().empty(); }

bool Module::loadDocs(Process* process, Context* context)
{
    if (m_documentationLoaded) return true;
    if (docLocation().empty()) return false;
    std::cout << "INFO: loading " << m_documentationFile << std::endl;
    try
    {
        context->parseFile(process, m_documentationFile.c_str());
    }
    catch (...)
    {
        // A documentation file that does not parse documents nothing.
    }
    // Set after a failed parse too, so the file is read at most once. A true result therefore
    // means that a file was found, not that it parsed.
    m_documentationLoaded = true;
    return true;
}

} // namespace Qz
