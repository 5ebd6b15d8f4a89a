// Compiled module archives: a module built as the compiler builds it is
// written, read back into a fresh context and behaves as before; the bytes
// are checked with python3; damaged and hostile archives are refused.

#include "LanguageFixture.h"
#include "ArchiveLayout.h"
#include "ArchiveSample.h"
#include "ArchiveTextSample.h"

#include "compiler/NodeAssembler.h"
#include "core/Alias.h"
#include "core/ClassInstance.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/SymbolicConstant.h"
#include "core/Variable.h"
#include "core/VariantInstance.h"
#include "core/VariantTagType.h"
#include "modules/ArchiveFormat.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"
#include "modules/Environment.h"
#include "modules/FileReplacement.h"
#include "modules/Module.h"
#include "core/SymbolTable.h"
#include "exec/BorrowedThread.h"
#include "types/DynamicArray.h"
#include "types/RegexType.h"
#include "types/StringType.h"

#include <ZolTest/HeapInUse.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

namespace fs = std::filesystem;

// A context and process whose output is kept.
struct Session
{
    // The comma makes ensureMachine() run before the context is constructed. The process is made
    // from the context, which works because the context member is declared first.
    Session() : context((ensureMachine(), new QzLangContext("test", "test"))), process(new Process(context))
    {
        context->setOutput(out);
        context->setError(errors);
    }
    ~Session()
    {
        // The process goes before the context it was made from. The streams are members, so they
        // are still there while both are deleted.
        delete process;
        delete context;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Name name(const char* text) const { return context->internName(text); }
    // Runs the text and returns what it printed.
    std::string run(const char* text)
    {
        // Both streams are emptied first, so that what a test finds in them afterwards belongs to
        // the latest run.
        out.str("");
        errors.str("");
        try
        {
            context->evalText(text, "probe.qz", process, {});
        }
        catch (const Exception& e)
        {
            // On failure the output, the errors and the message come back together, so a
            // comparison with the expected text fails and shows the cause.
            return out.str() + errors.str() + e.what();
        }
        return out.str();
    }

    QzLangContext* context;
    Process* process;
    std::ostringstream out;
    std::ostringstream errors;
};

// Reads the bytes into the session; the failure's message, or "".
const char* const source = "/virtual/m.qz";

// With runInit false the module's top-level statements do not run, which the tests on damaged
// bytes use: they care about how the read ends, not about what the module does.
std::string readArchive(Session& s, const std::string& bytes, bool runInit = true)
{
    try
    {
        Archive::Reader reader(s.process, s.context);
        reader.setRunInitFunctions(runInit);
        // Setting the ARCDBG variable, to whatever value, turns on the reader's debug output.
        reader.setDebugOutput(getenv("ARCDBG") != nullptr);
        reader.read(bytes.data(), bytes.size());
        return "";
    }
    catch (const Exception& e)
    {
        return e.what();
    }
}

const char* const probe =
    "string[] w = m.words; print(m.greeting + \" \" + string(m.answer) + \" \" + string(m.count) + \" \" + "
    "string(m.twice(4)) + \" \" + string(m.twice(1.5)) + \" \" + w[1] + \"\\n\");";

// Each test starts with the sample module built in `original` and its archive in `bytes`. Tests
// that read the archive do so in sessions of their own, so a result cannot come from symbols the
// original already had.
class ArchiveTest : public ::testing::Test
{
  protected:
    ArchiveTest()
    {
        // mkdtemp() writes the folder's name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qzarchiveXXXXXX";
        folder = mkdtemp(pattern);
        buildSampleModule(original.context, original.process, source);
        bytes = writeSampleArchive(original.context, original.process, source);
    }
    ~ArchiveTest() override { fs::remove_all(folder); }

    std::string folder;
    Session original;
    std::string bytes;
};

TEST_F(ArchiveTest, AModuleReadBackBehavesAsBuiltAndRunsItsStatementsOnce)
{
    // The original runs its statements when its init function is called; the copy when read.
    const std::string expected = "hello 42 3 8 3.000000 bc\n";
    Symbol* m = original.context->globalModule()->findSymbol(original.name("m"));
    ASSERT_NE(m, nullptr);
    // The init function's full name is not fixed here, so it is found by its prefix: rfind() with
    // position 0 matches at the start alone.
    for (SymbolTable::Iterator it(m->table()); !it.atEnd(); ++it)
        if (std::string(it.symbol()->name().c_str()).rfind("__init", 0) == 0)
        {
            BorrowedThread thread(original.process);
            Thread::ValueVector none;
            thread->call(static_cast<Function*>(it.symbol()), none, false);
        }
    Session copy;
    copy.out.str("");
    ASSERT_EQ(readArchive(copy, bytes), "") << copy.errors.str();
    // Printed exactly once, and by the read itself, as nothing else has run in the copy yet.
    EXPECT_EQ(copy.out.str(), "init\n");
    // The probe prints the two constants, then count, which is 3 because the init statements ran,
    // then 4 + 4 = 8, 1.5 + 1.5 = 3.000000, and the second word, "bc".
    const std::string got = copy.run(probe);
    EXPECT_EQ(got, original.run(probe));
    EXPECT_EQ(got, expected);
    // The default is the string object, not its id.
    EXPECT_EQ(copy.run("print(string(m.twice(2, \"x\")) + \"\\n\");"), "4\n");
    EXPECT_EQ(copy.errors.str(), "");
}

TEST_F(ArchiveTest, AFunctionValueBindsTheOverloadOfItsType)
{
    Session copy;
    ASSERT_EQ(readArchive(copy, bytes), "");
    Symbol* m = copy.context->globalModule()->findSymbol(copy.name("m"));
    const auto* floaty = dynamic_cast<SymbolicConstant*>(m->findSymbol(copy.name("floaty")));
    ASSERT_NE(floaty, nullptr);
    const auto* value = static_cast<const FunctionObject*>(floaty->value()._Pointer);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(value->function, nullptr);
    // Not the first twice of the name (the int one), but the one of the value's type.
    EXPECT_EQ(value->function->returnType(), copy.context->floatType);
    // Types are compared by address, so the function and the constant must share one type object
    // of the copy's context.
    EXPECT_EQ(value->function->type(), floaty->type());
    EXPECT_EQ(value->type, floaty->type());
}

TEST_F(ArchiveTest, AClassComesBackWithItsFieldsAndConstructor)
{
    Session copy;
    ASSERT_EQ(readArchive(copy, bytes), "");
    // Goes through the generated constructor, a field read, a field write and the string field: 7
    // + 1 = 8, followed by the label.
    const char* const script =
        "m.Point p = m.Point(7, \"seven\"); p.x = p.x + 1; print(string(p.x) + p.label + \"\\n\");";
    EXPECT_EQ(copy.run(script), "8seven\n");
    EXPECT_EQ(original.run(script), "8seven\n");
}

TEST_F(ArchiveTest, AUnionComesBackWithItsAlternatives)
{
    Session copy;
    ASSERT_EQ(readArchive(copy, bytes), "");
    // Circle carries a payload and Empty has none, so both ways of storing an alternative are
    // matched.
    const char* const script = "let s = m.Shape.Circle(2.5); let e = m.Shape.Empty;\n"
                               "case (s) { Circle r -> print(string(r)); Empty -> print(\"empty\"); }\n"
                               "case (e) { Circle r -> print(string(r)); Empty -> print(\" empty\\n\"); }";
    EXPECT_EQ(copy.run(script), "2.500000 empty\n");
    EXPECT_EQ(original.run(script), "2.500000 empty\n");
}

TEST_F(ArchiveTest, PythonReadsTheHeaderTheSortedNameTableAndNoRequiredModules)
{
    const std::string path = folder + "/m.qzc";
    // The unnamed stream closes at the end of the statement, so the file is complete before python
    // opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    const ArchiveLayout layout = archiveLayout(path);
    ASSERT_TRUE(layout.read);
    // Four bytes of magic number, then two little-endian words: version 1 and 0x20 = 32. The
    // archives made by hand further down start with the same values.
    EXPECT_EQ(layout.header, "1F 0E B1 A2 01 00 00 00 20 00 00 00");
    EXPECT_TRUE(layout.namesSorted);
    // The empty name belongs to the table as well: it names the top-level scope, as the archives
    // made by hand show with their id 0.
    for (const char* name : {"", "m.twice", "greeting", "string"})
        EXPECT_NE(std::find(layout.names.begin(), layout.names.end(), name), layout.names.end()) << name;
    // m calls only built-ins.
    EXPECT_TRUE(layout.requiredModules.empty());
}

TEST_F(ArchiveTest, OverloadsAreWrittenInSourceOrderWithDistinctIds)
{
    // Both overloads come back with their own bodies, whatever their order in memory.
    Session copy;
    ASSERT_EQ(readArchive(copy, bytes), "");
    EXPECT_EQ(copy.run("print(string(m.twice(5)) + \" \" + string(m.twice(0.25)) + \"\\n\");"), "10 0.500000\n");
    // The same bytes every time from the same module.
    EXPECT_EQ(writeSampleArchive(original.context, original.process, source), bytes);
}

// The text sample compiled in one session, its archive, and a probe of it.
struct TextSample
{
    // These two constants hide the ones of the same names outside the struct, so inside it
    // `source` means the text sample.
    static constexpr const char* source = "/virtual/shapes.qz";
    static constexpr const char* probe =
        "shapes.Base b = shapes.Derived(1, 2); print(b.describe() + \" \" + shapes.Base(4).describe(\"was \") + "
        "\" \" + string(shapes.Scaled(2).get()) + \" \" + string(shapes.both()) + \"\\n\"); shapes.Count c = 3; "
        "shapes.Counts cs = shapes.Counts(); print(string(c) + \" \" + string(cs) + \"\\n\");";

    TextSample()
    {
        compileTextSample(original.context, original.process, source);
        bytes = writeSampleArchive(original.context, original.process, source);
    }

    Session original;
    std::string bytes;
};

TEST_F(ArchiveTest, MethodsAndAliasesComeBackAndBehaveAsCompiled)
{
    TextSample sample;
    ASSERT_EQ(sample.original.errors.str(), "");
    Session copy;
    ASSERT_EQ(readArchive(copy, sample.bytes), "") << copy.out.str();
    const std::string expected = "is derived21 was base4 20 17\n3 int[] {}\n";
    EXPECT_EQ(sample.original.run(TextSample::probe), expected);
    EXPECT_EQ(copy.run(TextSample::probe), expected);
    EXPECT_EQ(copy.errors.str(), "");

    // The override is a method of the derived class, its receiver of that class, first.
    const auto find = [&](const char* name) {
        return copy.context->globalModule()->findSymbolByQualifiedName(copy.name(name), false);
    };
    const auto* name = dynamic_cast<const MemberFunction*>(find("shapes.Derived.name"));
    ASSERT_NE(name, nullptr);
    // The receiver is the one argument, though a script writes none.
    EXPECT_EQ(name->numArgs(), 1);
    EXPECT_EQ(name->parameter(0)->name(), copy.name("this"));
    EXPECT_EQ(name->parameter(0)->storageClass(), find("shapes.Derived"));
    const auto* describe = dynamic_cast<const MemberFunction*>(find("shapes.Base.describe"));
    ASSERT_NE(describe, nullptr);
    // The receiver and the text in front. The default sits on parameter 1, which lets the probe
    // call describe() with and without an argument.
    EXPECT_EQ(describe->numArgs(), 2);
    EXPECT_TRUE(describe->parameter(1)->hasDefault());
    // A constructor is a member function that has the name of its class.
    EXPECT_NE(dynamic_cast<const MemberFunction*>(find("shapes.Scaled.Scaled")), nullptr);
    // Each alias stands for its target again.
    const std::pair<const char*, const Symbol*> aliases[] = {
        {"shapes.Count", copy.context->intType},
        {"shapes.grow", find("shapes.size")},
        {"shapes.nested", find("shapes.inner")},
    };
    // Compared by address with symbols of the copy's context, so an alias that still led to
    // another symbol of equal name would fail.
    for (const auto& [path, target] : aliases)
    {
        auto* alias = dynamic_cast<Alias*>(find(path));
        ASSERT_NE(alias, nullptr) << path;
        EXPECT_EQ(alias->alias(), target) << path;
    }
}

TEST_F(ArchiveTest, AnAliasOfWhatTheReadCannotFindEndsTheRead)
{
    // other.g exists where the archive was written, not where it is read.
    Session s;
    // Compiled first, because the alias in the second module needs other.g to exist.
    compileTextSample(s.context, s.process, "/virtual/other.qz",
                      "module: other { function: g (int;) { return 1; } }");
    compileTextSample(s.context, s.process, "/virtual/user.qz", "module: user { alias: f = other.g; }");
    ASSERT_EQ(s.errors.str(), "");
    const std::string user = writeSampleArchive(s.context, s.process, "/virtual/user.qz");
    Session copy;
    // The reader names the missing symbol on standard output, while the exception has just the
    // general message; both are checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(readArchive(copy, user), "archive read failure");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: failed to find aliased symbol other.g\n"),
              std::string::npos);
    // The failed read must not leave the half-read module behind for a later lookup.
    EXPECT_EQ(copy.context->globalModule()->findSymbol(copy.name("user")), nullptr);
}

TEST_F(ArchiveTest, AHandleOfThisProcessIsRefusedBeforeAnyByteIsWritten)
{
    Session s;
    std::vector<const Type*> found;
    Type::typesNamed(s.context, s.name("runtime.symbol"), found);
    ASSERT_FALSE(found.empty());
    s.context->setArchiving(true);
    s.context->setAnnotate(true);
    const Context::ReadingSource reading(s.context, "/virtual/bad.qz");
    NodeAssembler a(s.context, s.process, nullptr);
    a.pushModuleScope(s.name("bad"));
    // The default Value is a null handle, so this first constant can be written.
    a.scope()->addSymbol(new SymbolicConstant(s.context, "none", found.front(), Value()));
    Archive::Writer writer(s.process, s.context);
    std::vector<const Symbol*> symbols;
    writer.collectSymbolsFromFile(s.name("/virtual/bad.qz"), symbols);
    // A null handle travels; a live one means nothing in another process.
    EXPECT_NO_THROW(writer.add(symbols));
    // The value is the address of a scope in this process. The same writer that accepted the null
    // constant must refuse this one.
    a.scope()->addSymbol(new SymbolicConstant(s.context, "live", found.front(), Value::holding(a.scope())));
    a.popScope();
    s.context->setArchiving(false);
    // The symbols are collected again, so that the second add() also sees the live constant.
    symbols.clear();
    writer.collectSymbolsFromFile(s.name("/virtual/bad.qz"), symbols);
    // The refusal comes from add(), and write() has not been called, so no archive bytes exist at
    // that point.
    EXPECT_THROW(writer.add(symbols), UnarchivableObjectException);
}

TEST_F(ArchiveTest, WrongMagicAndVersionAreNotArchives)
{
    // Byte 0 is the low byte of the magic number and byte 4 that of the version. The third case is
    // 15 bytes long, one short of the header's four 32-bit words.
    std::string wrongMagic = bytes, version2 = bytes;
    wrongMagic[0] = 0x1e;
    version2[4] = 2;
    for (const std::string& b : {wrongMagic, version2, bytes.substr(0, 15)})
    {
        Session s;
        EXPECT_EQ(readArchive(s, b), "archive format unknown");
    }
}

TEST_F(ArchiveTest, EveryTruncationAndThousandsOfByteFlipsEndInAFailureOrAGoodRead)
{
    std::unique_ptr<Session> s;
    size_t reads = 0;
    const auto check = [&](const std::string& damaged, const std::string& what) {
        // A session serves 200 reads, since a new one for each of the thousands would be slow. The
        // first call finds the counter at 0 and so creates the first session.
        if (reads++ % 200 == 0) s = std::make_unique<Session>();
        // Which of the outcomes occurs depends on the byte hit: a flip inside a string constant,
        // for one, still gives an archive that reads well.
        const std::string message = readArchive(*s, damaged, false);
        EXPECT_TRUE(message == "" || message == "archive read failure" || message == "archive format unknown")
            << what << ": " << message;
    };
    // The reader's lines for what it cannot find go to standard output.
    testing::internal::CaptureStdout();
    // The built sample, and the compiled one with its methods and aliases.
    for (const std::string& whole : {bytes, TextSample().bytes})
    {
        // Starts at 16, so the header stays whole and the failure has to be found in what follows
        // it.
        for (size_t n = 16; n < whole.size(); ++n) check(whole.substr(0, n), "truncated to " + std::to_string(n));
        // A small generator with a fixed seed, so the same bytes are damaged on each run.
        uint32_t random = 12345;
        for (int i = 0; i < 3000; ++i)
        {
            random = random * 1103515245u + 12345u;
            std::string damaged = whole;
            // The position comes from the higher bits, because the low bits of such a generator
            // repeat after a few steps. The remainder keeps it between 16 and the last byte; the
            // low three bits choose which bit to flip.
            const size_t at = 16 + (random >> 8) % (whole.size() - 16);
            damaged[at] = char(damaged[at] ^ (1 << (random & 7)));
            check(damaged, "flip at " + std::to_string(at));
        }
        // The same bytes spliced: the second half first.
        const size_t half = whole.size() / 2;
        // The header stays in front, and the parts behind it change places. The length is
        // unchanged: 16 + (size - half) + (half - 16).
        check(whole.substr(0, 16) + whole.substr(half) + whole.substr(16, half - 16), "spliced");
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(ArchiveTest, AMethodIsReadOnlyIntoAClassOfTheReadAndWithItsReceiverCounted)
{
    // Method f of class C, made by hand, returning 7: within C or at the top
    // level, with an argument count that does or does not count the receiver.
    enum Id : uint32_t { None, C, CF, F, Int };
    // Writes the archive word by word: header, name table, required modules, one unit of
    // declarations, derived types, the function's body, then no roots and no objects. Ids are
    // positions in the name table, so the enum above must keep the order of the names written
    // here.
    const auto archive = [](bool inClass, uint32_t arguments) {
        Archive::ByteSink out;
        out.u32(Archive::magicNumber());
        out.u32(1);
        out.u32(32);
        out.u32(0);
        out.u32(5);
        for (const char* name : {"", "C", "C.f", "f", "int"}) out.text(name, std::strlen(name));
        out.u32(0); // required modules
        out.u32(1); // units
        // Declarations are written twice. The first pass gives just kinds and names, the second
        // repeats them with their details, so that a detail can refer to something declared later.
        for (int pass = 0; pass < 2; ++pass)
        {
            out.u8(Archive::OpScope);
            out.u32(None);
            if (inClass)
            {
                // Without this part the method stands directly in the top-level scope, which is
                // the first of the two forms to be refused.
                out.u8(Archive::OpClass);
                out.u32(C);
                // No bases, no fields.
                if (pass == 1) out.u64(0);
                out.u8(Archive::OpChildren);
                out.u32(1);
            }
            out.u8(Archive::OpMemberFunction);
            out.u32(F);
            if (pass == 0) continue;
            // The second word is the return type's name id and the third the argument count, the
            // one value that varies between the cases.
            for (const uint32_t word : {1u, uint32_t(Int), arguments, 0u, 0u}) out.u32(word);
        }
        out.u32(0); // derived types
        out.u8(Archive::OpScope);
        out.u32(None);
        out.u8(Archive::OpClass);
        out.u32(C);
        out.u8(Archive::OpChildren);
        out.u32(1);
        out.u8(Archive::OpMemberFunction);
        // Here the method goes by its full name, "C.f", while the declaration used the plain "f";
        // hence both are in the name table.
        out.u32(CF);
        out.u32(1);
        out.u8(Archive::OpNoChildren);
        out.u8(Archive::OpNoChildren);
        out.u8(Archive::OpConstant);
        out.u32(Int);
        out.u32(7);
        out.u8(Archive::OpNoChildren);
        out.u32(0); // roots
        out.u32(0); // objects
        return out.str();
    };
    {
        Session s;
        ASSERT_EQ(readArchive(s, archive(true, 1)), "");
        const auto* f = dynamic_cast<const MemberFunction*>(
            s.context->globalModule()->findSymbolByQualifiedName(s.name("C.f"), false));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->numArgs(), 1);
        // The receiver's type is class C itself, the one declared in this same archive.
        EXPECT_EQ(f->parameter(0)->storageClass(), s.context->globalModule()->findSymbol(s.name("C")));
    }
    // At the top level with a receiver counted, and within the class with none counted.
    for (const auto& [inClass, arguments] : {std::make_pair(false, 1u), std::make_pair(true, 0u)})
    {
        Session s;
        EXPECT_EQ(readArchive(s, archive(inClass, arguments)), "archive read failure") << inClass << arguments;
    }
}

TEST_F(ArchiveTest, HugeCountsFailAtOnce)
{
    Archive::ByteSink header;
    header.u32(Archive::magicNumber());
    header.u32(1);
    header.u32(32);
    header.u32(0);
    std::string names = header.str();
    // The name count becomes 0xffffffff, and not one name follows. The length is given to the
    // string because the bytes are raw data.
    names += std::string("\xff\xff\xff\xff", 4);
    Session s;
    EXPECT_EQ(readArchive(s, names), "archive read failure");

    // A string[] constant claiming 2^60 elements.
    Archive::ByteSink array;
    array.u32(2);
    array.text("", 0);
    array.text("string[]", 8);
    array.u32(0); // required modules
    array.u32(0); // units
    array.u32(0); // derived types
    array.u32(0); // roots
    array.u32(1); // objects
    array.u32(1); // type name id
    // The archive ends right after this count, so no element is there to back the claim.
    array.u64(uint64_t(1) << 60);
    // The header still holds its 16 bytes alone, because the bad count above was appended to a
    // copy. The second sink therefore starts with a name count of its own.
    EXPECT_EQ(readArchive(s, header.str() + array.str()), "archive read failure");
}

// A function value names its overload by type. Finding it must not make the
// types of the other overloads: each new type declares an "=" of its own,
// whose types the next read made in turn, so repeated reads grew without end.
TEST_F(ArchiveTest, FindingAFunctionValuesOverloadMakesNoTypes)
{
    Archive::ByteSink archive;
    archive.u32(Archive::magicNumber());
    archive.u32(1);
    archive.u32(32);
    archive.u32(0);
    archive.u32(3);
    archive.text("", 0);
    archive.text("(int;int,int)", 13);
    archive.text("=", 1);
    archive.u32(0); // required modules
    archive.u32(0); // units
    archive.u32(1); // derived types
    archive.u32(1);
    archive.u32(0); // roots
    archive.u32(1); // objects: a native "=" of a type no "=" has
    archive.u32(1);
    archive.u8(1);
    archive.u32(2);
    Session s;
    // Counts every overload in the global module and not just its names, because a new "=" joins
    // an existing chain and would leave the number of names unchanged.
    const auto rootSymbols = [&] {
        size_t count = 0;
        for (SymbolTable::Iterator it(s.context->globalModule()->table()); !it.atEnd(); ++it)
            for (Symbol* o = it.symbol()->firstOverload(); o; o = o->nextOverload()) ++count;
        return count;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(readArchive(s, archive.str()), "archive read failure");
    // Taken after the first read, which may itself declare the type "(int;int,int)". The three
    // reads that follow must add nothing to it.
    const size_t declared = rootSymbols();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readArchive(s, archive.str()), "archive read failure");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rootSymbols(), declared);
}

TEST_F(ArchiveTest, TheLoaderReadsAnArchiveAndRefusesADamagedOneForTheNextDirectory)
{
    fs::create_directories(folder + "/one");
    fs::create_directories(folder + "/two");
    // Three bytes short, and in the directory that is searched first, so the loader meets the
    // damaged archive before the good one.
    std::ofstream(folder + "/one/m.qzc", std::ios::binary) << bytes.substr(0, bytes.size() - 3);
    std::ofstream(folder + "/two/m.qzc", std::ios::binary) << bytes;
    Environment::setModulePath({folder + "/one", folder + "/two"});
    Session s;
    testing::internal::CaptureStderr();
    Module* module = Module::load(s.name("m"), s.process, s.context);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->location(), (folder + "/two/m.qzc").c_str());
    EXPECT_EQ(errors, "ERROR: while loading qzc module \"" + folder + "/one/m.qzc\"\nERROR: archive read failure\n" +
                          "ERROR: failed to load qzc file " + folder + "/one/m.qzc\n");
    // Printed once: the damaged archive ran none of its statements before it was given up.
    EXPECT_EQ(s.out.str(), "init\n");
    Environment::reset();
}

TEST_F(ArchiveTest, CompilingOnDemandPassesOverAnArchiveOlderThanItsSource)
{
    std::ofstream(folder + "/m.qzc", std::ios::binary) << bytes;
    std::ofstream(folder + "/m.qz") << "1;";
    // The times are set ten seconds apart explicitly, since two files written in quick succession
    // could carry the same time.
    fs::last_write_time(folder + "/m.qzc", fs::last_write_time(folder + "/m.qz") - std::chrono::seconds(10));
    Environment::setModulePath({folder});
    for (const bool compile : {false, true})
    {
        // The setting is static and so outlives a session; it is switched off again after the loop
        // for the tests that follow.
        Module::setCompileOnDemand(compile, false);
        Session s;
        Module* module = Module::load(s.name("m"), s.process, s.context);
        // The source declares no module m: only the archive gives one.
        EXPECT_EQ(module != nullptr, !compile);
        // With compiling off the archive is read and its statements print; with it on, neither the
        // archive's module nor its output may appear.
        EXPECT_EQ(s.out.str(), compile ? "" : "init\n");
    }
    Module::setCompileOnDemand(false, false);
    Environment::reset();
}

TEST_F(ArchiveTest, TheDocumentationTextListsTheDocumentedSymbolsInTheOrderAdded)
{
    Symbol* m = original.context->globalModule()->findSymbol(original.name("m"));
    Symbol* greeting = m->findSymbol(original.name("greeting"));
    Symbol* answer = m->findSymbol(original.name("answer"));
    original.process->documentation[answer] = original.context->stringType->allocate("The \"answer\".");
    original.process->documentation[greeting] = original.context->stringType->allocate("Says hello.");
    Archive::Writer writer(original.process, original.context);
    // m has no documentation, so three symbols are added and two are listed. greeting precedes
    // answer, although answer was documented first: the order comes from this list.
    writer.add(std::vector<const Symbol*>{m, greeting, answer});
    std::ostringstream text;
    EXPECT_EQ(writer.writeDocumentation(text), 2u);
    // Quotation marks inside a text are written with a backslash in front.
    EXPECT_EQ(text.str(), "documentation: {\nm.greeting \"Says hello.\"\nm.answer \"The \\\"answer\\\".\"\n\n}\n");
}

TEST_F(ArchiveTest, ExpressionsNestAsDeepAsTheCompilerLetsThemAndNoDeeper)
{
    // The two depths lie on either side of 2000, the bound the check below uses: 1990 must be
    // written and read back, 2100 must be refused by the writer.
    for (const int depth : {1990, 2100})
    {
        Session s;
        const std::string path = "/virtual/deep" + std::to_string(depth) + ".qz";
        s.context->setArchiving(true);
        s.context->setAnnotate(true);
        {
            const Context::ReadingSource reading(s.context, path);
            NodeAssembler a(s.context, s.process, nullptr);
            a.pushModuleScope(s.name("deep"));
            GlobalVariable* total = a.declareGlobalVariable(s.context->intType, s.name("total"));
            a.newStackFrame();
            Node* sum = a.dereferenceVariable(total);
            for (int i = 0; i < depth; ++i)
            {
                auto* one = static_cast<DataNode*>(a.constant(s.context->intType));
                one->data = Value::holding(int32_t(1));
                // The sum so far becomes the right operand, so each turn nests the tree one level
                // deeper: 1 + (1 + (... + total)).
                sum = a.binaryOperator("+", one, sum);
            }
            NodeAssembler::NodeList statements = a.emptyNodeList();
            statements.vector->push_back(a.assignmentOperator("=", a.referenceVariable(total), sum));
            a.endStackFrame(statements);
            a.removeNodeList(statements);
            a.popScope();
        }
        s.context->setArchiving(false);
        if (depth > 2000)
        {
            EXPECT_THROW(writeSampleArchive(s.context, s.process, path.c_str()), UnarchivableNodeException);
            continue;
        }
        const std::string deep = writeSampleArchive(s.context, s.process, path.c_str());
        Session copy;
        ASSERT_EQ(readArchive(copy, deep), "");
        // total starts at 0 and 1990 ones are added to it, so the value also proves that no level
        // was lost.
        EXPECT_EQ(copy.run("print(string(deep.total) + \"\\n\");"), "1990\n");
    }
}

TEST_F(ArchiveTest, AnOutputFileIsEitherWholeOrAbsent)
{
    const std::string path = folder + "/m.qzc";
    const auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Counts the directory's entries, which also reveals a temporary file left beside the target.
    const auto filesInFolder = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    ASSERT_TRUE(replaceFile(path, bytes));
    EXPECT_EQ(contents(), bytes);
    // The shorter text must replace the longer one entirely, with no tail of it remaining.
    ASSERT_TRUE(replaceFile(path, "x"));
    EXPECT_EQ(contents(), "x");
    fs::remove(path);

    // A full disk, as the file-size limit gives it, in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default this signal ends a process that exceeds the limit. When it is ignored, the
        // write fails with an error instead, which replaceFile() can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 5000 bytes written below exceed the limit of 100. It is set in a child because the
        // hard limit is lowered too, and an ordinary process cannot raise that again.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit() skips the destructors and exit handlers copied from the parent, so the child
        // does not remove the folder. Status 0 means that replaceFile() returned false, as it
        // should.
        _exit(replaceFile(path, std::string(5000, 'a')) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Neither a partial target nor a temporary file may remain after the failure.
    EXPECT_EQ(filesInFolder(), 0);

    // A directory that cannot be written to: read-only (root writes there
    // all the same) or not a directory at all.
    fs::create_directories(folder + "/locked");
    chmod((folder + "/locked").c_str(), 0555);
    std::ofstream(folder + "/plain") << "x";
    for (const std::string& unwritable : {folder + "/locked/m.qzc", folder + "/plain/m.qzc"})
    {
        if (geteuid() == 0 && unwritable.find("locked") != std::string::npos) continue;
        EXPECT_FALSE(replaceFile(unwritable, bytes)) << unwritable;
        EXPECT_FALSE(fs::exists(unwritable)) << unwritable;
    }
    chmod((folder + "/locked").c_str(), 0755);
}


// The objects sample module, given further constants and defaults that hold
// objects, as no source can write them.
class ArchiveObjectTest : public ::testing::Test
{
  protected:
    static constexpr const char* path = "/virtual/objects.qz";

    ArchiveObjectTest()
    {
        buildObjectsModule(original.context, original.process, path);
        m = original.context->globalModule()->findSymbol(original.name("m"));
        // The cast gives null if Link is missing or is no class.
        link = dynamic_cast<Class*>(m->findSymbol(original.name("Link")));
    }

    // The first symbol of that kind and name in the scope.
    template <typename Kind> Kind* named(Symbol* scope, const char* name)
    {
        // A name leads to the first symbol of its overload chain, so the chain is walked until one
        // has the wanted kind; null if none has.
        for (Symbol* s = scope->findSymbol(original.name(name)); s; s = s->nextOverload())
            if (auto* kind = dynamic_cast<Kind*>(s)) return kind;
        return nullptr;
    }

    // Returns the address of the field inside the object, not its value. The index is looked up in
    // Link's member list, so the object must be a Link.
    void* field(Object* object, const char* name)
    {
        const auto& members = link->memberVariables();
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i]->name() == original.name(name)) return static_cast<ClassInstance*>(object)->field(i);
        return nullptr;
    }

    // Writes the fields directly, without a constructor call. label and next are references, so an
    // object pointer is stored in each, and next may be null.
    Object* newLink(int32_t v, const char* label, Object* next)
    {
        auto* object = ClassInstance::allocate(link);
        *static_cast<int32_t*>(field(object, "v")) = v;
        *static_cast<Object**>(field(object, "label")) = original.context->stringType->allocate(label);
        *static_cast<Object**>(field(object, "next")) = next;
        return object;
    }

    // A constant of m, recorded as declared in the source.
    void addConstant(const char* name, const Type* type, Object* object)
    {
        // Source and archiving are set as when the sample was built, because the writer collects
        // symbols by source and would otherwise pass this constant over.
        const Context::ReadingSource reading(original.context, path);
        original.context->setArchiving(true);
        original.context->setAnnotate(true);
        m->addSymbol(new SymbolicConstant(original.context, name, type, Value::holding(object)));
        original.context->setArchiving(false);
    }

    std::string archive() { return writeSampleArchive(original.context, original.process, path); }

    Session original;
    Symbol* m = nullptr;
    Class* link = nullptr;
};

TEST_F(ArchiveObjectTest, ObjectsOfAClassComeBackWithNestedObjectsCyclesAndDefaults)
{
    ASSERT_NE(link, nullptr);
    // The first link cannot name the second before it exists, so its next field is nil at first
    // and is set afterwards, which closes the ring.
    Object* first = newLink(1, "one", nullptr);
    Object* second = newLink(2, "two", first);
    *static_cast<Object**>(field(first, "next")) = second;
    addConstant("ring", link, first);
    // The default refers to `second`, an object that the ring constant reaches too.
    named<Function>(m, "follow")->parameter(0)->setDefaultValue(Value::holding(newLink(3, "three", second)));

    Session copy;
    ASSERT_EQ(readArchive(copy, archive()), "") << copy.errors.str();
    // The parts are "one", "two", the value 1 after going once round the ring, then "two" through
    // the default link's next, and "two" again through the ring's first link.
    const char* const script = "print(m.ring.label + m.ring.next.label + string(m.ring.next.next.v) + m.follow() + "
                               "m.follow(m.ring) + \"\\n\");";
    EXPECT_EQ(copy.run(script), "onetwo1twotwo\n");
    EXPECT_EQ(original.run(script), "onetwo1twotwo\n");
    // The cycle closes on the same object, not on a copy.
    Symbol* copied = copy.context->globalModule()->findSymbol(copy.name("m"));
    const auto* ring = dynamic_cast<SymbolicConstant*>(copied->findSymbol(copy.name("ring")));
    ASSERT_NE(ring, nullptr);
    auto* head = static_cast<ClassInstance*>(ring->value()._Pointer);
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head, first);
    const auto& members = head->instanceClass()->memberVariables();
    // The index is looked up again in the copy's class with a name from the copy's context, since
    // field() above knows just the original's class.
    size_t next = 0;
    while (next < members.size() && members[next]->name() != copy.name("next")) ++next;
    ASSERT_LT(next, members.size());
    auto* tail = *static_cast<ClassInstance**>(head->field(next));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(*static_cast<ClassInstance**>(tail->field(next)), head);
}

TEST_F(ArchiveObjectTest, UnionObjectsComeBackWithTheirPayloadsInPlace)
{
    Symbol* shape = m->findSymbol(original.name("Shape"));
    ASSERT_NE(shape, nullptr);
    // Defined before the local variable `named` below, which from then on hides the fixture's
    // template of that name.
    const auto tag = [&](const char* name) { return named<VariantTagType>(shape, name); };
    VariantInstance* circle = VariantInstance::allocate(tag("Circle"));
    *static_cast<float*>(circle->field()) = 2.5f;
    VariantInstance* named = VariantInstance::allocate(tag("Named"));
    // The payload is the string object itself and not a reference to one, so it is changed in
    // place with set().
    static_cast<StringType::String*>(named->field())->set("label");
    // A class object in place, whose fields refer to objects of their own.
    VariantInstance* boxed = VariantInstance::allocate(tag("Boxed"));
    Object* inner = newLink(9, "inner", nullptr);
    // Copies the fields of a temporary Link into the payload. Its next field still refers to
    // `inner`, a separate object that the archive has to carry as well.
    link->copyInstance(newLink(8, "boxed", inner), boxed->field());
    // The constants get the union's type and not that of an alternative, which the writer refuses,
    // as the next test shows.
    const auto* type = static_cast<const Type*>(shape);
    addConstant("circle", type, circle);
    addConstant("empty", type, VariantInstance::allocate(tag("Empty")));
    addConstant("named", type, named);
    addConstant("boxed", type, boxed);

    Session copy;
    ASSERT_EQ(readArchive(copy, archive()), "") << copy.errors.str();
    const char* const script =
        "function: show (string; m.Shape s) { case (s) { Circle r -> return string(r); Empty -> return \"e\"; "
        "Named t -> return t; Boxed b -> return b.label + string(b.v) + b.next.label; } }\n"
        "print(show(m.circle) + \" \" + show(m.empty) + \" \" + show(m.named) + \" \" + show(m.boxed) + \"\\n\");";
    EXPECT_EQ(copy.run(script), "2.500000 e label boxed8inner\n");
    EXPECT_EQ(original.run(script), "2.500000 e label boxed8inner\n");
    // A default held in place.
    EXPECT_EQ(copy.run("print(m.describe() + \"\\n\");"), "m.Shape.Named {\"dflt\"}\n");
}

TEST_F(ArchiveObjectTest, AConstantOfAnAlternativesTypeIsNotWritten)
{
    // The union's type is the constant's type a source gives; the
    // alternative's own is not there yet when constants are read.
    const auto* circle = named<VariantTagType>(m->findSymbol(original.name("Shape")), "Circle");
    ASSERT_NE(circle, nullptr);
    addConstant("tagged", circle, VariantInstance::allocate(circle));
    // The exception concerns the symbol and not the object: the same kind of instance is written
    // when its constant has the union's type.
    EXPECT_THROW(archive(), UnarchivableSymbolException);
}

TEST_F(ArchiveObjectTest, ARegexComesBackCompiledAndADamagedOneIsRefused)
{
    auto* regexType = static_cast<QzLangContext*>(original.context)->regexType;
    Object* regex;
    {
        BorrowedThread thread(original.process);
        // 64 is added as a bit that does not take part in compiling; the bytes searched for below
        // show that the archive keeps the flags as 3, without it.
        regex = regexType->allocate(*thread, "q+z", RegexType::Extended | RegexType::IgnoreCase | 64);
    }
    addConstant("re", regexType, regex);
    const std::string bytes = archive();
    // Case is ignored, so "Qqz" within the first text matches q+z, while the second has no z.
    const char* const script = "print(string(m.re.match(\"xQqz\")) + \" \" + string(m.re.match(\"qq\")) + \"\\n\");";
    {
        Session copy;
        ASSERT_EQ(readArchive(copy, bytes), "") << copy.errors.str();
        EXPECT_EQ(copy.run(script), "true false\n");
        EXPECT_EQ(original.run(script), "true false\n");
    }
    // The pattern, its zero byte and the flags (the bits that compile, 3).
    const std::string payload = std::string("q+z\0", 4) + std::string("\3\0\0\0", 4);
    // The sample's own `pattern` constant has the same text but just the Extended flag, so the
    // flag bytes make this search find the right regex.
    const size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    struct Damage
    {
        std::string payload;
        std::string line;
    };
    // Both replacements are as long as the original, so that nothing after them moves. The first
    // has a parenthesis that is not closed; in the second the flags are 3 + 256 = 259, a value
    // outside the accepted bits.
    const Damage damages[] = {
        {std::string("(+z\0", 4) + std::string("\3\0\0\0", 4), "ERROR: bad regex in archive: "},
        {std::string("q+z\0", 4) + std::string("\3\1\0\0", 4), "ERROR: bad regex flags 259\n"},
    };
    for (const Damage& damage : damages)
    {
        std::string damaged = bytes;
        damaged.replace(at, payload.size(), damage.payload);
        Session copy;
        testing::internal::CaptureStdout();
        EXPECT_EQ(readArchive(copy, damaged), "archive read failure");
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(damage.line, 0), 0u) << damage.line;
    }
}

TEST_F(ArchiveObjectTest, AnUncompiledRegexIsNotWritten)
{
    // newObject() makes a regex that has been given no pattern, so there is nothing to write for
    // it.
    addConstant("re", static_cast<QzLangContext*>(original.context)->regexType,
                static_cast<QzLangContext*>(original.context)->regexType->newObject());
    EXPECT_THROW(archive(), UnarchivableObjectException);
}

TEST_F(ArchiveObjectTest, DamageToTheObjectsEndsInAFailureOrAGoodRead)
{
    const std::string bytes = archive();
    std::unique_ptr<Session> s;
    size_t reads = 0;
    testing::internal::CaptureStdout();
    const auto read = [&](const std::string& damaged) {
        // A new session is made when none is there, as after the reset below, and otherwise at
        // intervals of 200 reads.
        if (!s || reads++ % 200 == 0) s = std::make_unique<Session>();
        return readArchive(*s, damaged, false);
    };
    // The objects come last in the file, so here a cut at whatever length must fail, and a good
    // read is not accepted.
    for (size_t n = 16; n < bytes.size(); ++n) EXPECT_EQ(read(bytes.substr(0, n)), "archive read failure") << n;
    // Flips in the object table at the end; what reads well is used.
    uint32_t random = 777;
    for (int i = 0; i < 2000; ++i)
    {
        random = random * 1103515245u + 12345u;
        std::string damaged = bytes;
        // Picks one of the last 200 bytes, from size - 1 down to size - 200.
        const size_t at = bytes.size() - 1 - (random >> 8) % 200;
        damaged[at] = char(damaged[at] ^ (1 << (random & 7)));
        const std::string message = read(damaged);
        EXPECT_TRUE(message == "" || message == "archive read failure") << at << ": " << message;
        if (message != "") continue;
        // A module read whole is used, then left behind with its session.
        s->run("print(m.describe()); print(m.pattern.match(\"qz\"));");
        // The session in which the damaged module was used is dropped, so what it did there cannot
        // affect the next read.
        s.reset();
    }
    testing::internal::GetCapturedStdout();
}

// An archive that declares the constant of name id 1 at the top level, of
// the type of name id `type`, its value the bytes `value`, then the objects
// section: no roots, and the objects given (type name id and payload each).
std::string constantArchive(const std::vector<std::string>& names, uint32_t type, const std::string& value,
                            const std::vector<std::pair<uint32_t, std::string>>& objects)
{
    Archive::ByteSink b;
    b.u32(Archive::magicNumber());
    b.u32(1);
    b.u32(32);
    b.u32(0);
    b.u32(uint32_t(names.size()));
    for (const std::string& name : names) b.text(name.data(), name.size());
    b.u32(0); // required modules
    b.u32(1); // units
    // As in the archive above, the first pass writes kind and name alone, and the second adds the
    // type, the value and the mark for no children.
    for (int pass = 0; pass < 2; ++pass)
    {
        b.u8(Archive::OpScope);
        b.u32(0);
        b.u8(Archive::OpSymbolicConstant);
        b.u32(1);
        if (pass == 0) continue;
        b.u32(type);
        b.bytes(value.data(), value.size());
        b.u8(Archive::OpNoChildren);
    }
    b.u32(0); // derived types
    // A constant has no body, so this section names the top-level scope and ends at once.
    b.u8(Archive::OpScope);
    b.u32(0);
    b.u8(Archive::OpNone);
    b.u32(0); // roots
    b.u32(uint32_t(objects.size()));
    for (const auto& [objectType, payload] : objects)
    {
        b.u32(objectType);
        b.bytes(payload.data(), payload.size());
    }
    return b.str();
}

TEST(ArchiveObjectRecords, AnObjectMustBeOfTheTypeOfThePlaceThatRefersToIt)
{
    const std::vector<std::string> names = {"", "k", "string", "string[]"};
    // References to objects as four little-endian bytes. Objects count from 1 and 0 is nil, so
    // with a single object in the archive `one` refers to it and `two` goes beyond the end.
    const std::string one("\1\0\0\0", 4), two("\2\0\0\0", 4), none(4, '\0');
    // An array's payload starts with a 64-bit element count, here 1, followed by one reference per
    // element.
    std::string oneElement(8, '\0');
    oneElement[0] = 1;
    struct Case
    {
        uint32_t constantType, objectType;
        std::string payload, result;
    };
    const Case cases[] = {
        {2, 2, std::string("hi\0", 3), ""},
        {3, 2, std::string("hi\0", 3), "archive read failure"},
        // An array whose one element is the array itself, where a string belongs.
        {3, 3, oneElement + one, "archive read failure"},
        // An id beyond the objects.
        {3, 3, oneElement + two, "archive read failure"},
        {3, 3, oneElement + none, ""},
    };
    for (const Case& c : cases)
    {
        Session s;
        EXPECT_EQ(readArchive(s, constantArchive(names, c.constantType, one, {{c.objectType, c.payload}})), c.result)
            << c.constantType << " " << c.objectType;
        // What a failed read left declared holds nil, not the object's id.
        if (!c.result.empty())
        {
            EXPECT_EQ(s.run("print(k);"), "nil");
        }
    }
}

TEST(ArchiveObjectRecords, ABoolIsZeroOrOne)
{
    // -1 becomes the byte 0xFF, so the values run from the two allowed ones to the nearest and the
    // farthest byte beyond them.
    for (const char value : {0, 1, 2, -1})
    {
        Session s;
        testing::internal::CaptureStdout();
        const std::string message = readArchive(s, constantArchive({"", "k", "bool"}, 2, std::string(1, value), {}));
        const std::string lines = testing::internal::GetCapturedStdout();
        if (value == 0 || value == 1)
        {
            EXPECT_EQ(message, "");
            EXPECT_EQ(s.run("print(k);"), value ? "true" : "false");
        }
        else
        {
            EXPECT_EQ(message, "archive read failure");
            EXPECT_EQ(lines, "ERROR: bad bool value in archive\n");
        }
    }
}

// A host that reads damaged archives, each into a context it deletes
// afterwards, keeps nothing of them on the malloc heap, and the collector
// takes the contexts back: a few may stay a while, held by stale words it
// cannot tell from pointers, but never most of them.
TEST_F(ArchiveTest, ContextsThatReadDamagedArchivesAreGivenBackOnceDeleted)
{
    constexpr int rounds = 40;
    // One symbol of each context, hidden from the collector so that nothing
    // holds it here; the collector clears a link when it takes the symbol.
    std::vector<GC_hidden_pointer> links(rounds, 0);
    const auto round = [&](int i) {
        Session s;
        // The cuts are the bare header, a third, a half and all but one byte, so the reads break
        // off at different stages.
        for (size_t n : {size_t(16), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
            readArchive(s, bytes.substr(0, n), false);
        FunctionType* symbol = s.context->emptyFunctionType();
        // Stored in a disguised form, because the collector would take a plain address for a
        // reference and keep the symbol alive.
        links[i] = GC_HIDE_POINTER(symbol);
        GC_general_register_disappearing_link(reinterpret_cast<void**>(&links[i]), symbol);
    };
    // The reader's lines for what it cannot find go to standard output.
    testing::internal::CaptureStdout();
    // One round goes first, so that memory allocated once per process is part of the starting
    // figure and not taken for growth.
    round(0);
    const size_t heap = ZolTest::heapInUse();
    for (int i = 1; i < rounds; ++i) round(i);
    GarbageCollector::collect();
    testing::internal::GetCapturedStdout();
    // The allowance of 65536 bytes is shared by 39 rounds, about 1680 bytes each, so losing even a
    // few kilobytes per round would exceed it.
    EXPECT_LT(ZolTest::heapInUse(), heap + 64 * 1024);
    int kept = 0;
    for (GC_hidden_pointer& link : links)
    {
        // A link that is still not zero belongs to a symbol the collector has not taken, and thus
        // to a context that is kept.
        kept += link != 0;
        // Must happen before the vector is freed; otherwise the collector could later write a zero
        // into memory that is no longer the vector's.
        GC_unregister_disappearing_link(reinterpret_cast<void**>(&link));
    }
    // At most 19 of the 40 may remain, which leaves room for the few held by chance.
    EXPECT_LT(kept, rounds / 2);
}

} // namespace

} // namespace QzTest
