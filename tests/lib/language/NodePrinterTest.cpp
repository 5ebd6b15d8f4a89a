// Node visitors and the node printer: the order of the hooks, the prefix
// form of calls and constants, the tree form, and styles that write nothing.
#include "LanguageFixture.h"

#include "exec/NodePrinter.h"
#include "exec/NodeVisitor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace QzTest;

namespace {

// Records each hook as a word: "pre f 0", "child f 1", "post f 0", ...
class RecordingVisitor : public NodeVisitor
{
  public:
    using NodeVisitor::NodeVisitor;
    void preOrderVisit(Node* node, size_t depth) override { note("pre", node, depth); }
    void postOrderVisit(Node* node, size_t depth) override { note("post", node, depth); }
    // Also checks that the visitor's own `parent` and `childIndex` are already up to date when the
    // hook runs.
    void childVisit(Node* from, Node*, size_t index) override
    {
        EXPECT_EQ(parent, from);
        EXPECT_EQ(childIndex, index);
        note("child", from, index);
    }

    std::string log;

  private:
    // The number is a depth for "pre" and "post" but an argument index for "child". The node must
    // have a symbol, as its name is read without a check.
    void note(const char* hook, Node* node, size_t number)
    {
        log += std::string(log.empty() ? "" : ", ") + hook + " " + node->symbol->name().str() + " " +
               std::to_string(number);
    }
};

// Supplies two functions without native code, which is enough because these tests print and walk
// calls but do not evaluate them.
class NodePrinterTest : public ::testing::Test
{
  protected:
    NodePrinterTest()
    {
        builder.installStandardFunctions();
        const Type* i = context->intType;
        f = builder.native("f", nullptr, i, {i, i});
        g = builder.native("g", nullptr, i);
        callOfF = builder.call(f, {builder.constant(1), builder.constant(2)});
    }
    ~NodePrinterTest() override { delete context; }

    // The style is a plain int, so tests can also pass values that name no style.
    std::string printed(Node* root, int style)
    {
        std::ostringstream out;
        NodePrinter(root, out, style).traverse();
        return out.str();
    }

    TestContext* context = new TestContext;
    // Declared after `context`, since members are initialised in order and the builder needs the
    // context.
    TreeBuilder builder{context};
    Function* f;
    Function* g;
    Node* callOfF;
};

// A call prints as its function's name and arguments in parentheses, the parentheses staying even
// with no arguments; a constant prints as its bare value.
TEST_F(NodePrinterTest, PrefixForm)
{
    const struct
    {
        const char* what;
        Node* root;
        const char* text;
    } cases[] = {
        {"a call on constants", callOfF, "(f 1 2)"},
        {"a lone constant", builder.constant(1), "1"},
        {"a bool constant", builder.boolean(true), "true"},
        {"a call without arguments", builder.call(g), "(g)"},
        {"nested calls and a variable", builder.call(f, {builder.call(g), builder.local(0)}), "(f (g) local0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(c.root, NodePrinter::Prefix), c.text) << c.what;

    // Constants print through the value state a caller shares.
    std::ostringstream out;
    // The state has to be built on the same stream as the printer, or the constants would land
    // elsewhere than the parentheses.
    Type::ValueOutputState state(out, false);
    NodePrinter(callOfF, out, &state, NodePrinter::Prefix).traverse();
    EXPECT_EQ(out.str(), "(f 1 2)");
}

// The expected lines come from outputNode() itself, so the test fixes just the layout: one space
// for each level of depth, a newline after each node, and arguments before their call.
TEST_F(NodePrinterTest, TreeFormIndentsByDepthArgumentsFirst)
{
    std::ostringstream one, two, call;
    context->intType->outputNode(one, callOfF->arg(0));
    context->intType->outputNode(two, callOfF->arg(1));
    f->outputNode(call, callOfF);
    EXPECT_EQ(printed(callOfF, NodePrinter::Tree), " " + one.str() + "\n " + two.str() + "\n" + call.str() + "\n");
}

TEST_F(NodePrinterTest, OtherStylesAndNoRootWriteNothing)
{
    EXPECT_EQ(printed(callOfF, 2), "");
    EXPECT_EQ(printed(callOfF, -1), "");
    EXPECT_EQ(printed(nullptr, NodePrinter::Prefix), "");

    // Without a root no hook runs, so the log stays empty.
    RecordingVisitor rootless;
    rootless.traverse();
    EXPECT_EQ(rootless.log, "");
}

// The child hook comes just before the descent into that argument. A constant's symbol is its
// type, hence "int" in the log. Afterwards `parent` and `childIndex` are back at null and 0.
TEST_F(NodePrinterTest, AVisitorWalksDepthFirst)
{
    RecordingVisitor visitor(builder.call(f, {builder.call(g), builder.constant(2)}));
    visitor.traverse();
    EXPECT_EQ(visitor.log, "pre f 0, child f 0, pre g 1, post g 1, child f 1, pre int 1, post int 1, post f 0");
    EXPECT_EQ(visitor.parent, nullptr);
    EXPECT_EQ(visitor.childIndex, 0u);
}

} // namespace
