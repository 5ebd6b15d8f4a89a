// The bool type on application and worker threads: its operators against
// their compiled twins, the operators that skip an argument, references,
// object identity, its declarations, objects and printing.
#include "ThreadRunTest.h"

#include "core/ClassInstance.h"
#include "core/ReferenceType.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Counts one evaluation and then passes its argument's value through. Wrapping an operand in it
// shows whether an operator evaluated that operand, without changing the operator's result.
bool countedBoolOf(const Node& node, Thread& thread)
{
    ++ThreadRunTest::s_counted;
    return node.arg(0)->evalAs<bool>(thread);
}

// Brings functions of different signatures to the one pointer type that compiledFunction()
// returns, so they can be compared. The result must be cast back to its real signature before it
// is called.
template <typename R, typename... Args>
Function::CompiledFunction compiled(R (*f)(Args...))
{
    return reinterpret_cast<Function::CompiledFunction>(f);
}

// Supplies the counting operand and a lookup of operators declared on the bool type. Tests run an
// operator as a node and compare it with the compiled function of the same meaning.
class BoolTypeTest : public ThreadRunTest
{
  protected:
    BoolTypeTest()
    {
        const Type* b = context->boolType;
        countedBool = builder.native("countedBool", nodeFunc<bool>(countedBoolOf), b, {b});
    }

    Function* op(const char* name, int numArgs)
    {
        Function* f = TreeBuilder::declared(context->boolType, name, numArgs);
        // A fatal assertion needs a function returning void, so a missing operator is only
        // recorded here and a null pointer is returned.
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    Node* boolean(bool value) { return builder.boolean(value); }
    Node* counted(bool value) { return builder.call(countedBool, {boolean(value)}); }

    Function* countedBool;
};

TEST_F(BoolTypeTest, OperatorsAgreeWithTheirTwins)
{
    // The wrappers give all the compiled functions one shape with three arguments, so that a
    // single loop can call them; an operator with fewer operands ignores the rest.
    const struct
    {
        const char* name;
        int numArgs;
        Function::CompiledFunction twin;
        bool (*same)(bool, bool, bool);
    } cases[] = {
        {"!", 1, compiled(__C_Bang__bool_bool), [](bool a, bool, bool) { return __C_Bang__bool_bool(a); }},
        {"&&", 2, compiled(__C_Amp_Amp__bool_bool_bool),
         [](bool a, bool b, bool) { return __C_Amp_Amp__bool_bool_bool(a, b); }},
        {"||", 2, compiled(__C_Pipe_Pipe__bool_bool_bool),
         [](bool a, bool b, bool) { return __C_Pipe_Pipe__bool_bool_bool(a, b); }},
        {"?:", 3, compiled(__C_QMark_Colon__bool_bool_bool),
         [](bool a, bool b, bool c) { return __C_QMark_Colon__bool_bool_bool(a, b, c); }},
    };
    for (const auto& c : cases)
    {
        Function* f = op(c.name, c.numArgs);
        EXPECT_EQ(f->compiledFunction(), c.twin) << c.name;
        // The three low bits of the counter give every combination of operands. For example 5
        // makes a true, b false and x true, and "?:" then yields b, which is false. Operators with
        // fewer operands simply meet the same inputs again.
        for (int bits = 0; bits < 8; ++bits)
        {
            const bool a = bits & 1, b = bits & 2, x = bits & 4;
            const bool args[] = {a, b, x};
            // The node takes the evaluation function from the operator itself, so this runs the
            // interpreted form, while same() runs the compiled one.
            Node* node = new Node(c.numArgs, f->func(nullptr), f);
            for (int i = 0; i < c.numArgs; ++i)
                node->setArg(boolean(args[i]), size_t(i));
            EXPECT_EQ(value(node), c.same(a, b, x)) << c.name << " " << a << b << x;
        }
    }
    EXPECT_EQ(op("bool", 0)->compiledFunction(), compiled(__C_bool_bool));
    EXPECT_FALSE(__C_bool_bool());
    EXPECT_EQ(value(builder.call(op("bool", 0))), 0);
}

TEST_F(BoolTypeTest, AndOrAndTheConditionalSkipWhatTheyDoNotNeed)
{
    // The first operand is always plain, so the count covers only those that may be skipped. With
    // false before "&&" the count is 0; with true it is 1. The conditional evaluates exactly one
    // of its two branches, so its count is 1 either way.
    const struct
    {
        const char* name;
        std::vector<Node*> args;
        int value;
        int counted;
    } cases[] = {
        {"&&", {boolean(false), counted(true)}, 0, 0},
        {"&&", {boolean(true), counted(false)}, 0, 1},
        {"&&", {boolean(true), counted(true)}, 1, 1},
        {"||", {boolean(true), counted(false)}, 1, 0},
        {"||", {boolean(false), counted(true)}, 1, 1},
        {"||", {boolean(false), counted(false)}, 0, 1},
        {"?:", {boolean(true), counted(true), counted(false)}, 1, 1},
        {"?:", {boolean(false), counted(true), counted(false)}, 0, 1},
    };
    for (const auto& c : cases)
    {
        Function* f = op(c.name, int(c.args.size()));
        Node* node = new Node(int(c.args.size()), f->func(nullptr), f);
        node->setArgs(c.args.data(), c.args.size());
        // Skipping must work alike on the application thread and on a worker.
        for (const Outcome& o : onBothThreads(node))
        {
            EXPECT_EQ(o.error, "") << c.name;
            EXPECT_EQ(o.value, c.value) << c.name;
            EXPECT_EQ(o.counted, c.counted) << c.name;
        }
    }
}

TEST_F(BoolTypeTest, ReferencesReadAndStoreThroughTheirTwinsToo)
{
    // The variable occupies slot 0, and the function below is given one slot to hold it. The
    // reference node yields that slot's address, not its value.
    auto* flag = new StackVariable(context, "flag", context->boolType, 0, 0);
    context->globalModule()->addSymbol(flag);
    Node* reference = new Node(0, BoolRep::_rep->referenceStack, flag);
    EXPECT_EQ(reference->type(), context->boolType->referenceType());
    Function* store = op("=", 2);
    Function* load = op("bool", 1);
    Function* f = builder.defined("f", context->boolType, 0, 1);
    // The store comes first and the load is the last statement, so the 1 can only come from
    // reading back what was stored.
    f->setBody(builder.call(builder.sequence, {builder.call(store, {reference, boolean(true)}),
                                               builder.call(load, {reference})}));
    EXPECT_EQ(value(builder.call(f)), 1);

    bool cell = false;
    // The compiled store returns the address it was given, and the load after it depends on the
    // cell now being true.
    EXPECT_EQ(__C_EQ__boolAmp__boolAmp__bool(&cell, true), &cell);
    EXPECT_TRUE(__C_bool_boolAmp_(&cell));
    EXPECT_EQ(store->compiledFunction(), compiled(__C_EQ__boolAmp__boolAmp__bool));
    EXPECT_EQ(load->compiledFunction(), compiled(__C_bool_boolAmp_));
}

TEST_F(BoolTypeTest, IdentityOfObjects)
{
    // Two separate objects of the same class: only their addresses differ, so a comparison by
    // class or content would wrongly call them equal.
    Object* a = ClassInstance::allocate(context->exceptionBase);
    Object* b = ClassInstance::allocate(context->exceptionBase);
    const Type* o = context->objectType;
    const struct
    {
        const char* name;
        Object* first;
        Object* second;
        // Null is covered on both sides: two nulls are the same object, and a null differs from
        // any real one.
        int value;
    } cases[] = {{"eq", a, a, 1}, {"eq", a, b, 0}, {"eq", nullptr, nullptr, 1},
                 {"neq", a, b, 1}, {"neq", a, a, 0}, {"neq", a, nullptr, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(value(builder.call(op(c.name, 2), {builder.object(o, c.first), builder.object(o, c.second)})),
                  c.value)
            << c.name;
        // The compiled function is chosen by the row's name, so each row checks both forms against
        // one expected value.
        const bool twin = std::string(c.name) == "eq"
                              ? __C_eq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(c.first, c.second)
                              : __C_neq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(c.first, c.second);
        EXPECT_EQ(twin, c.value == 1) << c.name;
    }
}

TEST_F(BoolTypeTest, DeclarationsResolve)
{
    // The last column tells whether a call is marked as free of side effects. Operators that just
    // compute a value are pure; assignment, the control statements and assert are not. Names that
    // occur with several argument counts are separate declarations.
    const struct
    {
        const char* name;
        int numArgs;
        bool pure;
    } cases[] = {
        {"bool", 0, true},      {"bool", 1, true},    {"=", 2, false},        {"!", 1, true},
        {"&&", 2, true},        {"||", 2, true},      {"?:", 3, true},        {"__if", 2, false},
        {"__if", 3, false},     {"__for", 4, false},  {"__repeat", 2, false}, {"__while", 2, false},
        {"__do_while", 2, false}, {"__break", 0, false}, {"__continue", 0, false}, {"assert", 1, false},
        {"eq", 2, true},        {"neq", 2, true},
    };
    for (const auto& c : cases)
    {
        Function* f = op(c.name, c.numArgs);
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->signature(), nullptr) << c.name;
        EXPECT_EQ(f->isPure(), c.pure) << c.name;
    }
    EXPECT_NE(op("assert", 1)->compiledFunction(), nullptr);
    // The loop has no compiled function of its own, unlike assert, so callers of
    // compiledFunction() must allow for null.
    EXPECT_EQ(op("__while", 2)->compiledFunction(), nullptr);
}

TEST_F(BoolTypeTest, ObjectsAndPrinting)
{
    Object* object = context->boolType->newObject();
    EXPECT_EQ(object->type, context->boolType);
    // The bool lies directly behind the object header, which is why the address is the object's
    // plus the header's size. A new object starts as false.
    EXPECT_FALSE(*reinterpret_cast<bool*>(reinterpret_cast<char*>(object) + sizeof(Object)));
    std::ostringstream out;
    Value yes;
    // Only the bool member is set, as that is the one the bool type prints. A default value prints
    // as false.
    yes._bool = true;
    context->boolType->outputValue(out, yes, false);
    out << " ";
    context->boolType->outputValue(out, Value(), false);
    EXPECT_EQ(out.str(), "true false");
}

} // namespace
