/*
 * Runs a tree through a native node function that records the text its argument's type prints, so
 * that aggregate values can be compared as strings. The constructor registers that function as
 * `show`; printed() empties the shared static list, evaluates show(tree), and expects the two
 * recorded texts to agree. The other helpers walk overload chains to pick out one function, or
 * build constant nodes for the trees.
 */
#include "AggregateTest.h"

#include "core/TypePattern.h"

#include <sstream>

namespace QzTest {

std::vector<std::string> AggregateTest::s_shown;

namespace {

int shown(const Node& node, Thread& thread)
{
    const Type* type = node.arg(0)->type();
    const Value value = type->nodeEval(node.arg(0), thread);
    std::ostringstream out;
    type->outputValue(out, value, false);
    AggregateTest::s_shown.push_back(out.str());
    return 1;
}

} // namespace

AggregateTest::AggregateTest()
{
    const auto* anything = dynamic_cast<const Type*>(context->globalModule()->findSymbol(context->internName("?")));
    show = builder.native("show", nodeFunc<int>(shown), context->intType, {anything});
}

Node* AggregateTest::constant(float value)
{
    auto* node = new DataNode(0, FloatRep::_rep->constant, context->floatType);
    node->data._float = value;
    return node;
}

Node* AggregateTest::constant(double value)
{
    auto* node = new DataNode(0, DoubleRep::_rep->constant, context->doubleType);
    node->data._double = value;
    return node;
}

std::string AggregateTest::printed(Node* tree)
{
    s_shown.clear();
    EXPECT_EQ(value(builder.call(show, {tree})), 1);
    // A run that ends before printing leaves fewer than two entries; the text returned instead
    // then differs from what a caller expects.
    if (s_shown.size() != 2) return "(not printed on both threads)";
    EXPECT_EQ(s_shown[0], s_shown[1]);
    return s_shown[0];
}

Function* AggregateTest::declared(const Symbol* scope, const char* name, NodeFunc func)
{
    for (Function* f : overloads(scope, name))
        if (f->nodeFunc() == func) return f;
    return nullptr;
}

Function* AggregateTest::assignmentOf(const Symbol* scope, const Type* type)
{
    for (Function* f : overloads(scope, "="))
        if (f->numArgs() == 2 && f->argType(1) == type) return f;
    return nullptr;
}

std::vector<Function*> AggregateTest::overloads(const Symbol* scope, const char* name)
{
    std::vector<Function*> found;
    for (Symbol* s = scope->findSymbol(context->internName(name)); s; s = s->nextOverload())
        if (auto* f = dynamic_cast<Function*>(s))
        {
            // Resolved first, because declared() and assignmentOf() go on to read node functions
            // and argument types.
            f->resolve();
            found.push_back(f);
        }
    return found;
}

} // namespace QzTest
