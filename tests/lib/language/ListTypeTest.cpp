// List types: one per element type with cons, head, tail and equality, the
// list constructor of any length, lists built by native code, and printing,
// also of cyclic lists; trees run on both thread kinds.
#include "AggregateTest.h"

#include "core/ClassInstance.h"
#include "core/List.h"
#include "core/ListType.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace QzTest;

namespace {

// append(list, x): a cursor at the list's first cell appends x; the list.
void* appendToList(const Node& node, Thread& thread)
{
    List cursor(thread.process, static_cast<ClassInstance*>(node.arg(0)->evalAs<void*>(thread)));
    // The element is handed over as a node, not as a value already evaluated.
    cursor.append(thread, node.arg(1));
    return cursor.head();
}

// Node functions are plain functions and cannot capture a test's locals, so the record is static
// and each case clears it first.
std::vector<int> s_visited;

// visit(x): records x; 0.
int visit(const Node& node, Thread& thread)
{
    s_visited.push_back(node.arg(0)->evalAs<int>(thread));
    return 0;
}

bool equalInts(const Node& node, Thread& thread)
{
    // Gives a bool, unlike the fixture's own comparison, because the language's "__if" is used on
    // it below.
    return node.arg(0)->evalAs<int>(thread) == node.arg(1)->evalAs<int>(thread);
}

// nativeList(x, y): the list [x, y] built from native code.
void* buildList(const Node& node, Thread& thread)
{
    // The node's type is the return type of the function called, so the cast holds only for
    // functions declared to return a list type.
    List list(static_cast<const ListType*>(node.type()), thread, node.arg(0));
    list.append(thread, node.arg(1));
    return list.head();
}

class ListTypeTest : public AggregateTest
{
  protected:
    // Asking for the list type also declares its functions in the global module, so they are there
    // before a test's body starts.
    ListTypeTest() : ints(context->listType(context->intType)) {}

    // The global function of that name over lists of the type.
    Function* over(const char* name, ListType* type)
    {
        for (Function* f : overloads(context->globalModule(), name))
            if (f->returnType() == type || (f->numArgs() > 0 && f->argType(0) == type)) return f;
        return nullptr;
    }
    Function* listOf(ListType* type)
    {
        // The constructor bears the name of its type, such as "[int]", and is told from other
        // functions of that name by its node function.
        return declared(context->globalModule(), type->name().c_str(),
                        nodeFunc<void*>(ListType::construct_aggregate));
    }
    // The list constructor's call on the ints.
    Node* list(const std::vector<int>& values)
    {
        // The builder's call takes an initializer list, whose length is fixed in the source, so a
        // node for a vector of any length is put together by hand. The vector must not be empty,
        // as the constructor takes at least one element; nil stands for the empty list.
        std::vector<Node*> args;
        for (int v : values)
            args.push_back(builder.constant(v));
        auto* node = new Node(int(args.size()), listOf(ints)->func(nullptr), listOf(ints));
        node->setArgs(args.data(), args.size());
        return node;
    }
    Node* nil() { return builder.object(ints, nullptr); }
    Node* call(const char* name, std::initializer_list<Node*> args) { return builder.call(over(name, ints), args); }

    ListType* ints;
};

TEST_F(ListTypeTest, OneTypePerElementTypeNamedAfterIt)
{
    auto* m = new Namespace(context, "m");
    // The list is named after the qualified element, "m.Point", so the namespace is put in place
    // first.
    context->globalModule()->addSymbol(m);
    auto* point = new Class(context, "Point", nullptr);
    m->addSymbol(point);
    ListType* points = context->listType(point);
    EXPECT_EQ(points->name().str(), "[m.Point]");
    // Asking again must give the same object, since types are compared by pointer.
    EXPECT_EQ(context->listType(point), points);
    EXPECT_EQ(points->elementType(), point);
    EXPECT_EQ(context->listType(context->intType), ints);
    EXPECT_EQ(ints->name().str(), "[int]");
    EXPECT_NE(ints->typeFlags() & Type::ContainerFlag2, 0);
    // Neither of the two flags may be set.
    EXPECT_EQ(ints->typeFlags() & (Type::MutableObjectFlag | Type::AtomicFlag), 0);
    // Lists of related element types match as their elements do.
    Bindings bindings;
    EXPECT_EQ(ints->match(context->listType(context->intType), bindings), 1);
    EXPECT_EQ(ints->match(context->listType(context->floatType), bindings), 0);
}

TEST_F(ListTypeTest, DeclaresConsHeadTailEqualityAndAnOpenEndedConstructor)
{
    // The node function of head is chosen by how the element is represented, here as an int.
    Function* head = declared(context->globalModule(), "head", ListType::headFunction(IntRep::_rep));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->returnType(), context->intType);
    EXPECT_EQ(head->argType(0), ints);
    // The runtime module's lists declare their own; this is the one of [int].
    Function* cons = TreeBuilder::overload(context->globalModule(), "cons", {context->intType, ints});
    ASSERT_NE(cons, nullptr);
    EXPECT_EQ(cons->argType(0), context->intType);
    EXPECT_EQ(cons->argType(1), ints);
    EXPECT_NE(declared(context->globalModule(), "tail", nodeFunc<void*>(ListType::tail)), nullptr);
    Function* eq = declared(context->globalModule(), "eq", nodeFunc<bool>(BaseFunctions::eq));
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->returnType(), context->boolType);
    Function* make = listOf(ints);
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->minArgs(), 1);
    EXPECT_EQ(make->maxArgs(), 16959);
    EXPECT_TRUE(make->isPure());
    // The members are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(ints->memberVariables().size(), 2u);
    EXPECT_EQ(ints->memberVariables()[0]->name().str(), "value");
    EXPECT_EQ(ints->memberVariables()[1]->name().str(), "next");
    // The next field has the list type itself, which is what links one cell to another.
    EXPECT_EQ(ints->memberVariables()[1]->storageClass(), ints);
}

TEST_F(ListTypeTest, TreesBuildWalkAndPrintLists)
{
    std::vector<int> forty;
    std::string fortyText = "[";
    for (int i = 1; i <= 40; ++i)
    {
        forty.push_back(i);
        // The separator goes before each number but the first: "[1", then "[1, 2", and so on.
        fortyText += (i > 1 ? ", " : "") + std::to_string(i);
    }
    // The table below keeps a pointer into this string, so it must not change after this.
    fortyText += "]";
    const struct
    {
        const char* what;
        Node* tree;
        const char* text;
    } cases[] = {
        {"one element", list({7}), "[7]"},
        {"three elements", list({1, 2, 3}), "[1, 2, 3]"},
        {"forty elements", list(forty), fortyText.c_str()},
        {"nil", nil(), "nil"},
        {"cons on nil", call("cons", {builder.constant(1), nil()}), "[1]"},
        {"cons on a list", call("cons", {builder.constant(0), list({1, 2})}), "[0, 1, 2]"},
        {"tail", call("tail", {list({1, 2, 3})}), "[2, 3]"},
        {"tail of one cell", call("tail", {call("cons", {builder.constant(1), nil()})}), "nil"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A nil is typed as well, so even the cases that give no cell have the type [int].
        EXPECT_EQ(c.tree->type(), ints);
        EXPECT_EQ(printed(c.tree), c.text);
    }
    EXPECT_EQ(value(call("head", {list({5, 6})})), 5);
    // The tail of [5, 6] is [6], and its head is 6.
    EXPECT_EQ(value(call("head", {call("tail", {list({5, 6})})})), 6);
    // Neither function gives a default for nil: both must fail with an error.
    for (const char* f : {"head", "tail"})
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(error(builder.call(show, {call(f, {nil()})})), "nil argument to function");
    }
    // Equality is identity.
    Thread* thread = process->newApplicationThread();
    thread->run(list({1, 2}), true);
    // The cell the thread returned is wrapped as a constant, so that both arguments below are the
    // same cell and not two lists built alike.
    Node* same = builder.object(ints, thread->returnValue._Pointer);
    EXPECT_EQ(value(call("eq", {same, same})), 1);
    // Equal contents in separate cells are not equal, while two nils are.
    EXPECT_EQ(value(call("eq", {list({1}), list({1})})), 0);
    EXPECT_EQ(value(call("eq", {nil(), nil()})), 1);
}

TEST_F(ListTypeTest, HeadReadsEachKindOfElement)
{
    ListType* floats = context->listType(context->floatType);
    ListType* doubles = context->listType(context->doubleType);
    // Puts one element in front of a nil of the same list type and takes the head again, so the
    // value goes through a cell in its own representation.
    auto firstOf = [&](ListType* type, Node* element) {
        return builder.call(over("head", type),
                            {builder.call(over("cons", type), {element, builder.object(type, nullptr)})});
    };
    ASSERT_NE(ListType::headFunction(DoubleRep::_rep), nullptr);
    // No head function exists for void, which has no value to read.
    EXPECT_EQ(ListType::headFunction(VoidRep::_rep), nullptr);
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        // The result is read from the member of the element's type. Both numbers are exact in
        // binary, so they can be compared for equality.
        thread->run(firstOf(floats, constant(2.5f)), true);
        EXPECT_EQ(thread->returnValue._float, 2.5f);
        thread->run(firstOf(doubles, constant(0.125)), true);
        EXPECT_EQ(thread->returnValue._double, 0.125);
    }
}

TEST_F(ListTypeTest, AListOfVoidIsRefused)
{
    std::ostringstream errors;
    context->setError(errors);
    EXPECT_THROW(context->listType(context->voidType), UnimplementedFeatureException);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(errors.str().rfind("ERROR: ", 0), 0u);
    // The first line break is also the last character, so exactly one line was written.
    EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1);
    // The refused type must not leave its name in the context.
    EXPECT_TRUE(context->lookupName("[void]").isNull());
}

TEST_F(ListTypeTest, NativeCodeBuildsAndExtendsLists)
{
    const Type* i = context->intType;
    Function* append = builder.native("append", nodeFunc<void*>(appendToList), ints, {ints, i});
    // The declared return type matters here: buildList takes the type of its cells from it.
    Function* pair = builder.native("pair", nodeFunc<void*>(buildList), ints, {i, i});
    EXPECT_EQ(printed(builder.call(append, {list({1, 2, 3}), builder.constant(4)})), "[1, 2, 3, 4]");
    // A cursor over nil has no type to make cells of.
    EXPECT_EQ(error(builder.call(show, {builder.call(append, {nil(), builder.constant(4)})})), "bad internal list call");
    EXPECT_EQ(printed(builder.call(pair, {builder.constant(7), builder.constant(8)})), "[7, 8]");
}

TEST_F(ListTypeTest, ForEachVisitsTheElementsInOrder)
{
    context->globalModule()->addSymbol(new ReferenceType(context, "int&", context->intType));
    const Type* i = context->intType;
    Function* visitor = builder.native("visit", nodeFunc<int>(visit), i, {i});
    Function* equal = builder.native("==", nodeFunc<bool>(equalInts), context->boolType, {i, i}, Function::AttrOperator);
    auto flow = [&](const char* name, std::initializer_list<Node*> args) {
        // Searches the scope of bool, by name and number of arguments, so these are the language's
        // own control functions and not the builder's native ones.
        return builder.call(TreeBuilder::declared(context->boolType, name, int(args.size())), args);
    };
    // Visits the element in slot 0 unless it is 2, where the body ends with `atTwo`.
    auto body = [&](const char* atTwo) {
        Node* visiting = builder.call(visitor, {builder.local(0)});
        if (!atTwo) return visiting;
        // The check comes before the visit, so with a jump at 2 the 2 itself is never recorded.
        return block({flow("__if", {builder.call(equal, {builder.local(0), builder.constant(2)}), flow(atTwo, {})}),
                      visiting});
    };
    auto forEach = [&](Node* collection, Node* loopBody) {
        // The loop runs inside a function because its variable, slot 0, needs a stack frame.
        return inFunction({flow("__for_each", {builder.localReference(0), collection, loopBody})});
    };
    const struct
    {
        const char* what;
        Node* tree;
        std::vector<int> visited;
        // What the whole tree gives: the last element stored in slot 0. That is 2 after a break at
        // 2, though 2 was not visited, and 0 when nothing was stored.
        int last;
    } cases[] = {
        {"every element in order", forEach(list({1, 2, 3}), body(nullptr)), {1, 2, 3}, 3},
        {"continue goes on with the next", forEach(list({1, 2, 3}), body("__continue")), {1, 3}, 3},
        {"break ends the loop", forEach(list({1, 2, 3}), body("__break")), {1}, 2},
        {"nil runs nothing", forEach(nil(), body(nullptr)), {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_visited.clear();
        EXPECT_EQ(value(c.tree), c.last);
        // One call of value runs the tree twice, so the visits are expected twice over: {1, 3}
        // becomes {1, 3, 1, 3}.
        std::vector<int> twice = c.visited;
        twice.insert(twice.end(), c.visited.begin(), c.visited.end());
        EXPECT_EQ(s_visited, twice);
    }
    // The loop itself has no value; the numbers above come from the function around it.
    EXPECT_EQ(flow("__for_each", {builder.localReference(0), list({1}), body(nullptr)})->type(), context->voidType);
}

TEST_F(ListTypeTest, ACyclicListPrintsEachCellOnce)
{
    Thread* thread = process->newApplicationThread();
    thread->run(list({1, 2, 3}), true);
    auto* first = static_cast<ClassInstance*>(thread->returnValue._Pointer);
    ASSERT_NE(first, nullptr);
    // The third cell's next pointed back at the first.
    auto nextField = [&](ClassInstance* cell) { return reinterpret_cast<char*>(cell) + sizeof(void*) + ints->nextOffset(); };
    // The offset of next counts from behind the cell's first pointer-sized word, which is why
    // nextField skips that word first. The bytes are copied because the field is reached only by
    // its address.
    auto nextOf = [&](ClassInstance* cell) {
        ClassInstance* n;
        std::memcpy(&n, nextField(cell), sizeof n);
        return n;
    };
    // Two steps from the first cell lead to the third, whose nil end is overwritten with the first
    // cell's address.
    std::memcpy(nextField(nextOf(nextOf(first))), &first, sizeof first);
    std::ostringstream out;
    // The printer is given the address of the variable that holds the list, not the cell itself.
    ints->outputValue(out, static_cast<void*>(&first), false);
    // Printing must notice the cell it has already shown and end with the marker instead of going
    // round forever.
    EXPECT_EQ(out.str(), "[1, 2, 3, ...ad infinitum...]");
}

} // namespace
