// The context's diagnostics, unique names, parse entry points, function
// evaluation and records of where symbols were declared.
#include "LanguageFixture.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

using namespace QzTest;

namespace {

// Records what the parse entry points hand over.
class ParsingContext : public TestContext
{
  public:
    // Takes one line from the stream, which shows a test that the stream was open and held the
    // expected text. The stream's address is kept for comparison with std::cin and is not read
    // through later.
    void parseStream(Process* process, std::istream& in, const char* sourceName) override
    {
        parsedProcess = process;
        parsedStream = &in;
        parsedName = sourceName;
        std::getline(in, firstLine);
    }

    Process* parsedProcess = nullptr;
    const std::istream* parsedStream = nullptr;
    std::string parsedName;
    std::string firstLine;
};

class ContextTest : public ::testing::Test
{
  protected:
    ContextTest()
    {
        context->setError(errors);
        context->setOutput(infos);
    }
    ~ContextTest() override
    {
        // The process was made from the context, so it has to go first.
        delete process;
        delete context;
    }

    ParsingContext* context = new ParsingContext;
    Process* process = new Process(context);
    std::ostringstream errors;
    std::ostringstream infos;
};

TEST_F(ContextTest, DiagnosticsGoToTheirStreamsWithTheirPrefix)
{
    EXPECT_EQ(&context->inputStream(), &std::cin);
    context->error("%d\n", 3);
    // Warnings share the error stream. No newline is added to a message: the error above ends its
    // line because its own format does, and the warning's line stays open.
    context->warning("%s of %d", "two", 2);
    context->output("%s", "loaded\n");
    EXPECT_EQ(errors.str(), "ERROR: 3\nWARNING: two of 2");
    EXPECT_EQ(infos.str(), "INFO: loaded\n");

    errors.str("");
    // The message is cut to 1023 characters and the prefix is not counted: of 2000 letters, 1023
    // remain after "ERROR: ".
    context->error("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(errors.str(), "ERROR: " + std::string(1023, 'x'));
}

TEST_F(ContextTest, UniqueNamesCountInHexadecimalAndSkipInternedTexts)
{
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back(context->uniqueName(context->globalModule(), "__lambda").str());
    EXPECT_EQ(names, (std::vector<std::string>{"__lambda1", "__lambda2", "__lambda3", "__lambda4", "__lambda5",
                                               "__lambda6", "__lambda7", "__lambda8", "__lambda9", "__lambdaa"}));
    // The tenth name ended in a, so b would be next. Interning that text by hand makes the counter
    // pass over it, and the name returned is __lambdac.
    context->internName("__lambdab");
    const Name next = context->uniqueName(nullptr, "__lambda");
    EXPECT_EQ(next.str(), "__lambdac");
    EXPECT_EQ(next, context->lookupName("__lambdac"));
    // One counter for every prefix.
    EXPECT_EQ(context->uniqueName(nullptr, "__init").str(), "__initd");
}

TEST_F(ContextTest, ParseEntryPointsNameTheirSource)
{
    context->parseStdin(process);
    EXPECT_EQ(context->parsedName, "Standard Input");
    EXPECT_EQ(context->parsedStream, &std::cin);
    EXPECT_EQ(context->parsedProcess, process);
    context->parseStdin(process, "pipe");
    EXPECT_EQ(context->parsedName, "pipe");

    ZolTest::TempDir dir;
    const std::string path = dir.file("script.qz");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before parseFile opens it.
    std::ofstream(path) << "x = 1\n";
    context->parseFile(process, path.c_str());
    EXPECT_EQ(context->parsedName, path);
    EXPECT_EQ(context->firstLine, "x = 1");

    const std::string missing = dir.file("missing.qz");
    EXPECT_EQ(ZolTest::messageOf<FileOpenErrorException>([&] { context->parseFile(process, missing.c_str()); }),
              "unable to open file");
}

TEST_F(ContextTest, EvalFunctionCopiesTheArgumentsBack)
{
    TreeBuilder builder(context);
    builder.installStandardFunctions();
    Function* bump = builder.bump();
    Thread::ValueVector args(2);
    args[0]._int = 1;
    args[1]._int = 2;
    // What the function writes to its parameters comes back in args: 1 and 2 become 3 and 40. The
    // empty list at the end shows that no application thread stays behind after the call.
    const TypedValue result = context->evalFunction(process, bump, args);
    EXPECT_EQ(result.value._int, 43);
    EXPECT_EQ(result.type, context->intType);
    EXPECT_EQ(args[0]._int, 3);
    EXPECT_EQ(args[1]._int, 40);
    EXPECT_TRUE(process->applicationThreads.empty());
}

TEST_F(ContextTest, SymbolsAreRecordedWhileAnnotatingForAnArchiveOrShowingAll)
{
    // This has to be a reference: the assignments below change the context's own record, from
    // which new symbols take their position.
    Context::SourceRecord& current = context->currentSourceRecord();
    current.file = context->internName("a.qz");
    current.line = 3;
    current.column = 7;
    struct Case
    {
        bool annotate;
        bool archiving;
        bool showConstructed;
        bool recorded;
    };
    // Annotating and archiving must both be on for a symbol to be recorded, and either one alone
    // is not enough. Showing constructed symbols is sufficient without them.
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false},
        {true, true, false, true},    {false, false, true, true},
    };
    for (const Case& row : cases)
    {
        context->setAnnotate(row.annotate);
        context->setArchiving(row.archiving);
        Context::setShowConstructed(row.showConstructed);
        auto* symbol = new Namespace(context, "n");
        const Context::SourceRecord* record = context->sourceRecordOfSymbol(symbol);
        EXPECT_EQ(record != nullptr, row.recorded) << row.annotate << row.archiving << row.showConstructed;
        if (record)
        {
            EXPECT_EQ(record->file.str(), "a.qz");
            EXPECT_EQ(record->line, 3);
            EXPECT_EQ(record->column, 7);
        }
        delete symbol;
        // The deleted symbol's address is used as a lookup key and is not followed. Its record
        // must be gone, or a later symbol at the same address could appear to have been declared
        // here.
        EXPECT_EQ(context->sourceRecordOfSymbol(symbol), nullptr);
    }
    // This setting is static and outlives the context, so it is switched off again for the tests
    // that follow. With all three switches now off, the new node below gets no record.
    Context::setShowConstructed(false);
    context->setArchiving(false);
    EXPECT_EQ(context->sourceRecordOfNode(new Node()), nullptr);
}

TEST_F(ContextTest, LoadersSaveAndRestoreTheCurrentRecord)
{
    context->currentSourceRecord().file = context->internName("main.qz");
    context->currentSourceRecord().line = 12;
    context->pushSourceRecord();
    context->currentSourceRecord().file = context->internName("module.qz");
    context->currentSourceRecord().line = 0;
    context->popSourceRecord();
    EXPECT_EQ(context->currentSourceRecord().file.str(), "main.qz");
    EXPECT_EQ(context->currentSourceRecord().line, 12);
    context->popSourceRecord(); // nothing saved: unchanged
    EXPECT_EQ(context->currentSourceRecord().line, 12);
}

} // namespace
