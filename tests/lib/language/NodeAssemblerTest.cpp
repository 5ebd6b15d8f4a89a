// The node assembler's state: reports and their positions, the scope stack,
// documentation waiting for its symbol, the shared lists and the root.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "modules/Module.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace QzTest {

namespace {

// The fixture supplies a context that reports into a string, and no process. Tests that need a
// process create one and delete it themselves before the context goes.
class NodeAssemblerTest : public ::testing::Test
{
  protected:
    NodeAssemblerTest() { context->setError(errors); }
    // The context holds on to the error stream for its reports, and deleting it here happens while
    // that stream still exists.
    ~NodeAssemblerTest() override { delete context; }

    Name name(const char* text) const { return context->internName(text); }
    Module* module(const char* text) const { return new Module(context, text); }

    // ensureMachine must have run before a context is built; the comma operator fixes that order
    // inside the initialiser.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    std::ostringstream errors;
};

TEST_F(NodeAssemblerTest, ReportsCarryTheSourceAndPosition)
{
    struct Case
    {
        int line;
        int column;
        const char* expected;
    };
    // A line of zero or below drops the whole position, column included, and leaves just the
    // source name.
    const Case cases[] = {
        {1, 1, "prog.qz, line 1, char 1: expecting a function\n"},
        {12, 7, "prog.qz, line 12, char 7: expecting a function\n"},
        {0, 5, "prog.qz: expecting a function\n"},
        {-3, 5, "prog.qz: expecting a function\n"},
    };
    for (const Case& c : cases)
    {
        errors.str("");
        // A new assembler for each case starts with the error flag down, so the check after the
        // warning is not spoiled by the error of the case before.
        NodeAssembler assembler(context, nullptr, nullptr);
        assembler.setSourceName("prog.qz");
        assembler.setLine(c.line);
        assembler.setChar(c.column);
        assembler.reportWarning("expecting a function");
        EXPECT_FALSE(assembler.errorReported());
        EXPECT_EQ(errors.str(), c.expected);
        errors.str("");
        // The text is identical to the warning's; the difference is the flag that only an error
        // raises.
        assembler.reportError("expecting a function");
        EXPECT_TRUE(assembler.errorReported());
        EXPECT_EQ(errors.str(), c.expected);
    }
}

TEST_F(NodeAssemblerTest, ReportsBeforeAnyPositionAreAtLineOneCharOne)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    assembler.reportWarning("a");
    assembler.reportWarning("b");
    // No source name has been set, so each report begins directly with the comma.
    EXPECT_EQ(errors.str(), ", line 1, char 1: a\n, line 1, char 1: b\n");
}

TEST_F(NodeAssemblerTest, FormattedReportsAreCutAt255Characters)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    assembler.setSourceName("s");
    assembler.setLine(0);
    const std::string longName(10000, 'n');
    assembler.freportError("name %s", longName.c_str());
    EXPECT_EQ(errors.str(), "s: " + ("name " + longName).substr(0, 255) + "\n");
}

TEST_F(NodeAssemblerTest, PositionSettersKeepTheContextsSourceRecord)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    assembler.setSourceName("a.qz");
    assembler.setLine(3);
    assembler.addLine(2);
    assembler.setChar(4);
    assembler.addChar(3);
    EXPECT_EQ(assembler.line(), 5);
    EXPECT_EQ(assembler.column(), 7);
    const Context::SourceRecord& record = context->currentSourceRecord();
    EXPECT_EQ(record.file, name("a.qz"));
    EXPECT_EQ(record.line, 5);
    EXPECT_EQ(record.column, 7);
}

TEST_F(NodeAssemblerTest, PopScopeDropsTheTransparentEntriesWithTheDeclarationBelow)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    Module* a = module("a");
    // The flag marks an entry as a declaration. The two entries pushed after it are transparent,
    // so scope still answers with the module beneath them.
    assembler.pushScope(a, true);
    assembler.pushScope(module("b"), false);
    assembler.pushScope(module("c"), false);
    EXPECT_EQ(assembler.scope(), a);
    // One call removes both transparent entries and the declaration they lie on, leaving the root
    // entry, which has no parent.
    assembler.popScope();
    EXPECT_EQ(assembler.scope(), context->globalModule());
    EXPECT_EQ(assembler.scopeState()->parent, nullptr);
    // The root entry is not removed, so an extra pop leaves the global module in place.
    assembler.popScope();
    EXPECT_EQ(assembler.scope(), context->globalModule());
}

TEST_F(NodeAssemblerTest, NonAnonymousScopeSkipsNamespaces)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    Module* m = module("m");
    assembler.pushScope(m, true);
    assembler.pushScope(new Namespace(context, "__1"), true);
    // The innermost entry is a plain Namespace, so the search goes one entry down to the module.
    EXPECT_EQ(assembler.nonAnonymousScope(), m);
    assembler.popScopeToRoot();
    EXPECT_EQ(assembler.scope(), context->globalModule());
}

TEST_F(NodeAssemblerTest, DocumentationUnderTheEmptyNameIsTakenOnce)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    auto* text = reinterpret_cast<Object*>(context->stringType);
    // Documentation under the empty name waits for whichever symbol asks first. Handing it out
    // also removes it, so the second request for the same name gets null. Only the address of the
    // type object matters here; it is never used as text.
    assembler.scopeState()->documentation[name("")] = text;
    EXPECT_EQ(assembler.retrieveDocumentation(name("f")), text);
    EXPECT_EQ(assembler.retrieveDocumentation(name("f")), nullptr);
    EXPECT_EQ(assembler.retrieveDocumentation(name("")), nullptr);
}

TEST_F(NodeAssemblerTest, DocumentationIsFoundInOuterEntries)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    auto* text = reinterpret_cast<Object*>(context->intType);
    assembler.scopeState()->documentation[name("g")] = text;
    assembler.pushScope(module("inner"), true);
    EXPECT_EQ(assembler.retrieveDocumentation(name("g")), text);
    // Taking the documentation removes it from the entry where it was found, even though that is
    // not the innermost one.
    EXPECT_TRUE(assembler.scopeState()->parent->documentation.empty());
}

TEST_F(NodeAssemblerTest, PushModuleScopeMakesTheModuleOnceAndTakesItsDocumentation)
{
    Process* process = new Process(context);
    {
        // The inner block ends the assembler's life before the process it works on is deleted.
        NodeAssembler assembler(context, process, nullptr);
        auto* text = reinterpret_cast<Object*>(context->intType);
        assembler.scopeState()->documentation[name("geometry")] = text;
        assembler.pushModuleScope(name("geometry"));
        auto* made = dynamic_cast<Module*>(assembler.scope());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->scope(), context->globalModule());
        // When the module is first made, the waiting documentation moves from the scope entry to
        // the process, keyed by the new module.
        EXPECT_EQ(process->documentation[made], text);
        assembler.popScope();
        assembler.scopeState()->documentation[name("geometry")] = text;
        assembler.pushModuleScope(name("geometry"));
        EXPECT_EQ(assembler.scope(), made);
        // The second push finds the existing module and does not take the documentation, so it is
        // still waiting and can be retrieved from the outer entry.
        EXPECT_EQ(assembler.retrieveDocumentation(name("geometry")), text);
    }
    delete process;
}

TEST_F(NodeAssemblerTest, TheTypeStackIsEmptyAsNull)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    // Popping or peeking at an empty stack gives null and leaves the stack usable, as the pushes
    // that follow show.
    EXPECT_EQ(assembler.popType(), nullptr);
    EXPECT_EQ(assembler.topType(), nullptr);
    assembler.pushType(context->intType);
    assembler.pushType(context->floatType);
    EXPECT_EQ(assembler.topType(), context->floatType);
    EXPECT_EQ(assembler.popType(), context->floatType);
    EXPECT_EQ(assembler.popType(), context->intType);
    EXPECT_EQ(assembler.popType(), nullptr);
}

TEST_F(NodeAssemblerTest, ListsUnderConstructionNestAtTheEndOfTheVector)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    Node* a = assembler.constant(context->intType);
    Node* b = assembler.constant(context->intType);
    Node* c = assembler.constant(context->intType);
    // A list is a start index into one vector shared by the lists, and it runs to the vector's
    // end. Only the list begun last may therefore be changed, and an inner list has to be removed
    // before the outer one is used again.
    NodeList outer = assembler.newNodeList(a);
    NodeList inner = assembler.emptyNodeList();
    EXPECT_EQ(inner.size(), 0u);
    assembler.insertNodeAtFront(inner, b);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], b);
    // Inserting at the front moves the existing entries up, so adding b and then c gives c, b.
    assembler.insertNodeAtFront(inner, c);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], c);
    EXPECT_EQ(inner[1], b);
    // Removal cuts the vector back to the list's start, which leaves the outer list with its
    // single node.
    assembler.removeNodeList(inner);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], a);
    EXPECT_FALSE(assembler.containsNoOps(outer));
    EXPECT_FALSE(assembler.containsNoOps(inner));
    assembler.removeNodeList(outer);
    NodeList gap = outer;
    // The vector is empty at this point, so cutting it to a start of 3 lengthens it instead. The
    // list that starts at 0 now sees three entries without a node, and these are what
    // containsNoOps detects.
    gap.start = 3;
    assembler.removeNodeList(gap);
    NodeList grown = outer;
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_TRUE(assembler.containsNoOps(grown));
}

TEST_F(NodeAssemblerTest, SymbolAndNameListsBehaveAlike)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    SymbolList symbols = assembler.newSymbolList(context->intType);
    assembler.insertSymbolAtFront(symbols, context->floatType);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0], context->floatType);
    assembler.removeSymbolList(symbols);
    EXPECT_EQ(symbols.size(), 0u);
    NameList names = assembler.newNameList(name("x"));
    EXPECT_EQ(names.size(), 1u);
    // The empty list begins behind the entry of the earlier one, so its size is 0 although the
    // shared storage is not empty.
    EXPECT_EQ(assembler.emptyNameList().size(), 0u);
    assembler.removeNameList(names);
    EXPECT_EQ(names.size(), 0u);
}

TEST_F(NodeAssemblerTest, SetProcessRootAfterAnErrorThrowsAndLeavesNoRoot)
{
    Process* process = new Process(context);
    {
        NodeAssembler assembler(context, process, nullptr);
        Node* root = assembler.constant(context->intType);
        assembler.setProcessRoot(root);
        EXPECT_EQ(process->rootNode, root);
        EXPECT_TRUE(assembler.setRoot());
    }
    {
        NodeAssembler assembler(context, process, nullptr);
        assembler.reportError("bad");
        // After a reported error the call clears the process's root before throwing, so the root
        // stored by the previous assembler does not remain. The repeated call shows that a valid
        // node is refused in the same way.
        EXPECT_THROW(assembler.setProcessRoot(nullptr), ParseSyntaxException);
        EXPECT_EQ(process->rootNode, nullptr);
        // This assembler never stored a root, so it answers false, unlike the one above.
        EXPECT_FALSE(assembler.setRoot());
        EXPECT_THROW(assembler.setProcessRoot(assembler.constant(context->intType)), ParseSyntaxException);
        EXPECT_EQ(process->rootNode, nullptr);
    }
    delete process;
}

TEST_F(NodeAssemblerTest, AnAssemblerWithAProcessTakesAThreadAndGivesItBack)
{
    Process* process = new Process(context);
    // The count is taken before the assembler exists, so an equal count after the block shows that
    // its thread was given back on destruction.
    const size_t before = process->applicationThreads.size();
    {
        NodeAssembler assembler(context, process, nullptr);
        EXPECT_NE(assembler.thread(), nullptr);
    }
    EXPECT_EQ(process->applicationThreads.size(), before);
    delete process;
    NodeAssembler threadless(context, nullptr, nullptr);
    // Without a process there is nothing to take a thread from, and the assembler still works with
    // a null thread.
    EXPECT_EQ(threadless.thread(), nullptr);
}

TEST_F(NodeAssemblerTest, DumpsListTheNodeStackAndTheScopes)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    assembler.newNodeList(assembler.constant(context->intType));
    assembler.pushScope(module("shown"), true);
    testing::internal::CaptureStdout();
    assembler.dumpNodeStack();
    assembler.scopeState()->show();
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. What is printed after the equals sign is left open.
    EXPECT_EQ(out.rfind("stack = (1) (int)=", 0), 0u) << out;
    // Scopes are listed from the innermost outwards. The last line belongs to the global module,
    // whose name prints as empty, which leaves six spaces before the word.
    EXPECT_NE(out.find("scope:\n    shown  declaration\n      declaration\n"), std::string::npos) << out;
}

} // namespace

} // namespace QzTest
