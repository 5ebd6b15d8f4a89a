// Finding and loading modules by name: the module path, native libraries
// and source files, the loader's messages, and documentation files.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "compiler/Parse.h"
#include "compiler/Scanner.h"
#include "modules/Environment.h"
#include "modules/Module.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

namespace fs = std::filesystem;

// Each test works on its own temporary tree with two search directories, and on a fresh context
// whose reports are collected in a string. Directories named by a test are only searched once
// searchIn has put them on the module path, which is static state shared beyond the fixture.
class ModuleLoadTest : public ::testing::Test
{
  protected:
    // The member initialisers run before this body, so the context and the error stream already
    // exist when they are joined. mkdtemp overwrites the X's in place, which is why the pattern is
    // a writable array and not a pointer to a literal.
    ModuleLoadTest()
    {
        char pattern[] = "/tmp/qzmodulesXXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root + "/one");
        fs::create_directories(root + "/two");
        context->setError(errors);
    }
    // The process goes before the context it was built on, and the error stream outlives both
    // because members are destroyed after this body. The reset keeps one test's module path from
    // reaching the next.
    ~ModuleLoadTest() override
    {
        delete process;
        delete context;
        fs::remove_all(root);
        Environment::reset();
    }

    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // loader finds a complete file. Binary mode keeps the bytes exactly as given.
    void write(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // With no copy options, copy_file fails when the target exists, so a test must remove an
    // earlier copy before making it again.
    void copyTestModule(const std::string& path) { fs::copy_file(QZTEST_MODULE, path); }
    void searchIn(const std::vector<std::string>& directories) { Environment::setModulePath(directories); }
    // The name is interned in the same context that receives the module. The process is the
    // fixture's own even when another context is passed.
    Module* load(const char* name, Context* in = nullptr)
    {
        Context* c = in ? in : context;
        return Module::load(c->internName(name), process, c);
    }

    std::string root;
    // The comma operator makes ensureMachine run before the context is constructed. The process
    // below takes this pointer, so the two declarations must stay in this order.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    Process* process = new Process(context);
    std::ostringstream errors;
};

TEST_F(ModuleLoadTest, TheModulePathComesFromTheEnvironment)
{
    struct Case
    {
        const char* path;
        const char* home;
        std::vector<std::string> directories;
    };
    // An unset path gives "." alone, a set path replaces it, and the home directory is added last
    // in both cases. Empty parts vanish, so "a::b:" yields two entries, while the trailing slash
    // of "/b/" is kept.
    const Case cases[] = {
        {nullptr, nullptr, {"."}},
        {"/a:/b/", "/h", {"/a", "/b/", "/h"}},
        {"a::b:", nullptr, {"a", "b"}},
        {nullptr, "/h", {".", "/h"}},
    };
    for (const Case& c : cases)
    {
        c.path ? setenv("QZ_MODULE_PATH", c.path, 1) : unsetenv("QZ_MODULE_PATH");
        c.home ? setenv("QZ_HOME", c.home, 1) : unsetenv("QZ_HOME");
        // The reset comes after the variables are changed and before they are read, so that a
        // result from the previous case cannot answer for this one.
        Environment::reset();
        EXPECT_EQ(Environment::modulePath(), c.directories) << (c.path ? c.path : "unset");
        EXPECT_EQ(Environment::qzHomeLocation(), c.home ? c.home : "");
    }
    // The variables belong to the whole test process, so they are cleared for the tests that
    // follow.
    unsetenv("QZ_MODULE_PATH");
    unsetenv("QZ_HOME");
    Environment::Strings parts;
    Environment::pathComponents("/x//y/z/", parts);
    EXPECT_EQ(parts, (Environment::Strings{"x", "y", "z"}));
}

TEST_F(ModuleLoadTest, ModuleNamesAreCheckedBeforeAnyFileIsNamed)
{
    // Dots may only separate non-empty parts made of ASCII letters, digits and underscores.
    for (const char* good : {"qztest", "a.b", "_x1", "A_9.b_2"}) EXPECT_TRUE(Module::validModuleName(good)) << good;
    for (const char* bad : {"", "../x", "a/b", ".a", "a.", "a..b", "a b", "x;y", "\xC3\xA9"})
        EXPECT_FALSE(Module::validModuleName(bad)) << bad;
    // From the directory "one", the name "../x" would lead to this existing file. The null result
    // therefore comes from the name check and not from a missing file, and the empty stderr shows
    // that no load was attempted and reported.
    write(root + "/x.qz", "1;");
    searchIn({root + "/one"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("../x"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ModuleLoadTest, ANotFoundModuleIsReportedOncePerDirectory)
{
    searchIn({root + "/one", root + "/two"});
    EXPECT_EQ(load("nosuch"), nullptr);
    std::istringstream in("");
    std::ostringstream out;
    NodeAssembler assembler(context, nullptr, nullptr);
    Scanner scanner(&in, &out);
    scanner.init("prog.qz", &assembler);
    ModuleLocationError(&scanner, "nosuch");
    EXPECT_EQ(errors.str(), "prog.qz, line 1, char 1: Can't locate module named \"nosuch\" in path (" + root +
                                "/one).\nprog.qz, line 1, char 1: Can't locate module named \"nosuch\" in path (" +
                                root + "/two).\n");
    EXPECT_TRUE(assembler.errorReported());
}

TEST_F(ModuleLoadTest, ANativeModuleLoadsOnceAndServesASecondContextWithoutASecondOpen)
{
    copyTestModule(root + "/two/qztest.so");
    // The second directory ends in a slash, yet the expected location has just one slash before
    // the file name.
    searchIn({root + "/one", root + "/two/"});
    Module* module = load("qztest");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->location(), (root + "/two/qztest.so").c_str());
    EXPECT_EQ(module->scope(), context->globalModule());
    EXPECT_NE(module->findSymbol(context->internName("answer")), nullptr);
    const size_t opened = Module::_dsoModules.size();

    // Found in the global module: the file is not looked at again.
    fs::remove(root + "/two/qztest.so");
    EXPECT_EQ(load("qztest"), module);

    // The second context's global module does not hold the module yet, so the search goes back to
    // the path and the file has to be there again.
    copyTestModule(root + "/two/qztest.so");
    auto* second = new QzLangContext("second", "second");
    Module* again = load("qztest", second);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, module);
    EXPECT_EQ(again->scope(), second->globalModule());
    // The second context gets a Module object of its own, but the table of opened libraries does
    // not grow.
    EXPECT_EQ(Module::_dsoModules.size(), opened);
    delete second;
}

TEST_F(ModuleLoadTest, ABrokenLibraryEndsItsDirectory)
{
    write(root + "/one/qztest.so", "not a library");
    // This source would produce a syntax error if it were parsed. The error stream staying empty
    // shows that the broken library ends the search in "one" and the loader moves on to "two".
    write(root + "/one/qztest.qz", "1 +;");
    copyTestModule(root + "/two/qztest.so");
    searchIn({root + "/one", root + "/two"});
    testing::internal::CaptureStderr();
    Module* module = load("qztest");
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->location(), (root + "/two/qztest.so").c_str());
    const std::string first = "ERROR trying to open " + root + "/one/qztest.so\n";
    EXPECT_EQ(messages.substr(0, first.size()), first);
    // One line is the fixed message compared above; the other is only counted, because its text is
    // not pinned here.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2) << messages;
    EXPECT_EQ(errors.str(), "");
}

TEST_F(ModuleLoadTest, ALibraryWithoutAnEntryIsBogus)
{
    const std::string library = root + "/one/plain.so";
    // This library does exist at the searched place, so the failure comes from what it lacks and
    // not from the search. Only the start of the message is compared.
    fs::copy_file(QZTEST_PLAIN_LIBRARY, library);
    searchIn({root + "/one"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("plain"), nullptr);
    const std::string messages = testing::internal::GetCapturedStderr();
    const std::string first = "WARING: there is a bogus compiled module at " + library + "\n";
    EXPECT_EQ(messages.substr(0, first.size()), first) << messages;
}

TEST_F(ModuleLoadTest, ASourceModuleWithASyntaxErrorIsReported)
{
    const std::string source = root + "/one/bad.qz";
    write(source, "1 +;");
    searchIn({root + "/one"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("bad"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: while loading source module \"" + source + "\"\nERROR: syntax error\n");
    // The parser reports to the context's stream while the loader writes to stderr. Columns start
    // at 1, so after the four characters of "1 +;" the position is 5.
    EXPECT_EQ(errors.str(), source + ", line 1, char 5: syntax error\n");
    // A failed load must put the source record back, or later reports would name the bad file.
    EXPECT_EQ(context->currentSourceRecord().file, Name());
}

TEST_F(ModuleLoadTest, DocumentationBesideTheModuleComesFirstAndIsReadOnce)
{
    write(root + "/x/y/m.qzd", "documentation: { m \"beside\" }");
    write(root + "/one/m.qzd", "documentation: { m \"on the path\" }");
    searchIn({root + "/one"});
    auto* m = new Module(context, "m");
    // The directory x/y is not on the module path, so this file can be found only through the
    // module's location.
    m->setLocation(root + "/x/y/m.so");
    EXPECT_TRUE(m->hasDocFile());
    EXPECT_EQ(m->docLocation(), (root + "/x/y/m.qzd").c_str());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(m->loadDocs(process, context));
    // The second call succeeds without reading again, which is why a single INFO line is expected.
    EXPECT_TRUE(m->loadDocs(process, context));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO: loading " + root + "/x/y/m.qzd\n");

    // Without a location there is no directory to look beside, and the search falls to the module
    // path.
    auto* n = new Module(context, "m");
    EXPECT_EQ(n->findAssociatedDocFile(), (root + "/one/m.qzd").c_str());

    auto* none = new Module(context, "undocumented");
    EXPECT_FALSE(none->loadDocs(process, context));
    EXPECT_FALSE(none->loadDocs(process, context));
    EXPECT_FALSE(none->hasDocFile());
}

TEST_F(ModuleLoadTest, ASymbolsDocumentationLoadsItsModulesFileOnDemand)
{
    write(root + "/one/geometry.qzd", "documentation: { geometry.area \"the area\" }");
    searchIn({root + "/one"});
    auto* geometry = new Module(context, "geometry");
    // The file names its subject as "geometry.area", so the module must be reachable from the
    // global module and the symbol from the module.
    context->globalModule()->addSymbol(geometry);
    auto* area = new Namespace(context, "area");
    geometry->addSymbol(area);
    auto* text = reinterpret_cast<Object*>(context->intType);
    // An entry already present is returned without opening the file. Had that lookup read it, the
    // INFO line would have been printed before the capture starts and the later comparison would
    // fail.
    process->documentation[geometry] = text;
    EXPECT_EQ(process->documentSymbol(geometry), text);
    testing::internal::CaptureStdout();
    // The file is read once, and its declaration documents the symbol.
    Object* found = process->documentSymbol(area);
    EXPECT_EQ(process->documentSymbol(area), found);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO: loading " + root + "/one/geometry.qzd\n");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(static_cast<StringType::String*>(found)->text, "the area");
    EXPECT_EQ(process->documentSymbol(nullptr), nullptr);
}

} // namespace

} // namespace QzTest
