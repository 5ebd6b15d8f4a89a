// nil, void, opaque handle types and the object interface.

#include "ThreadRunTest.h"

#include "types/ObjectInterface.h"
#include "types/OpaqueType.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace QzTest {

namespace {

// Adds printing to the thread fixture: a value is written through its type into a string, so tests
// can compare the exact text.
class BasicTypesTest : public ThreadRunTest
{
  protected:
    static std::string printed(const Type* type, const Value& value)
    {
        std::ostringstream out;
        type->outputValue(out, value, false);
        return out.str();
    }
};

TEST_F(BasicTypesTest, NilIsAcceptedWhereverAClassOrObjectIs)
{
    Class* shape = builder.declareClass("Shape", nullptr);
    const Type* nil = context->nilType;
    for (const Type* parameter : {static_cast<const Type*>(shape), static_cast<const Type*>(context->objectInterface)})
    {
        // The function is not called here. It is the only candidate for a nil argument, so getting
        // it back shows that nil matches the parameter type, first a class and then the object
        // interface.
        const Function* f = builder.native("takes", nodeFunc<int>([](const Node&, Thread&) { return 1; }),
                                           context->intType, {parameter});
        Bindings bindings;
        Context::MatchType kind = Context::ExactMatch;
        EXPECT_EQ(context->matchFunction({f}, {nil}, bindings, kind), f) << parameter->name();
    }
    EXPECT_EQ(printed(nil, Value()), "nil");
    // As a statement nil is evaluated and dropped, and the block yields 3. Evaluated by itself it
    // is a null pointer.
    EXPECT_EQ(value(block({builder.callOf("nil", {}, {}), builder.constant(3)})), 3);
    EXPECT_EQ(result(builder.callOf("nil", {}, {}))._Pointer, nullptr);
}

TEST_F(BasicTypesTest, EveryClassIsAnObjectThroughIdentity)
{
    Class* plain = builder.declareClass("Plain", nullptr);
    EXPECT_TRUE(context->objectInterface->match(plain));
    Object* instance = ClassInstance::allocate(plain);
    const Function* identity = TreeBuilder::overload(context->objectInterface, "identity", {context->objectInterface});
    ASSERT_NE(identity, nullptr);
    // The same pointer must come back: passing an instance as an object neither copies nor wraps
    // it.
    EXPECT_EQ(result(builder.call(identity, {builder.object(plain, instance)}))._Pointer, instance);
    // Assignment to an object reference is looked up in the global module, unlike identity, which
    // belongs to the interface.
    EXPECT_NE(TreeBuilder::overload(context->globalModule(), "=",
                                    {context->objectInterface->referenceType(), context->objectInterface}),
              nullptr);
}

TEST_F(BasicTypesTest, VoidEvaluatesItsArgumentOnceAndYieldsNothing)
{
    // There is no "void" function without parameters, so the cast has to be found by walking the
    // overloads.
    const Function* toVoid = TreeBuilder::overload(context->globalModule(), "void", {});
    EXPECT_EQ(toVoid, nullptr);
    const Function* cast = nullptr;
    // Symbols of other kinds can share the name, so the walk keeps functions only; with several,
    // the last one would be taken.
    for (Symbol* s = context->globalModule()->findSymbol(context->lookupName("void")); s; s = s->nextOverload())
        if (auto* f = dynamic_cast<Function*>(s)) cast = f;
    ASSERT_NE(cast, nullptr);
    EXPECT_TRUE(cast->isCast());
    // The result of count(9) is thrown away by the cast and the 4 comes from the block's last
    // statement. A count of 1 on each thread shows that the argument ran exactly once.
    const std::vector<Outcome> outcomes =
        onBothThreads(block({builder.call(cast, {builder.call(count, {builder.constant(9)})}), builder.constant(4)}));
    for (const Outcome& o : outcomes)
    {
        EXPECT_EQ(o.value, 4);
        EXPECT_EQ(o.counted, 1);
    }
    EXPECT_EQ(printed(context->voidType, Value()), "void");
}

TEST_F(BasicTypesTest, OpaqueHandlesAssignChooseAndPrint)
{
    auto* handle = new OpaqueType(context, "handle");
    context->globalModule()->addSymbol(handle);
    ASSERT_NE(handle->referenceType(), nullptr);
    EXPECT_EQ(handle->referenceType()->name().str(), "handle&");
    // The address prints in lower-case hexadecimal, and a null handle still prints as 0x0 rather
    // than as nil.
    EXPECT_EQ(printed(handle, Value::holding(reinterpret_cast<void*>(0x1a2b))), "<#handle 0x1a2b>");
    EXPECT_EQ(printed(handle, Value()), "<#handle 0x0>");
    const Function* choose = TreeBuilder::overload(context->globalModule(), "?:", {context->boolType, handle, handle});
    ASSERT_NE(choose, nullptr);
    // These addresses are made up. That works because a handle is only passed on, stored and
    // compared, never followed.
    auto* a = reinterpret_cast<void*>(0x10);
    auto* b = reinterpret_cast<void*>(0x20);
    EXPECT_EQ(result(builder.call(choose, {builder.boolean(false), builder.object(handle, a), builder.object(handle, b)}))
                  ._Pointer,
              b);
    void* cell = nullptr;
    const Function* assign =
        TreeBuilder::overload(context->globalModule(), "=", {handle->referenceType(), handle});
    ASSERT_NE(assign, nullptr);
    // The compiled assignment takes the address of the cell and the new handle, and returns that
    // address, so the result can serve as a reference again.
    auto twin = reinterpret_cast<void** (*)(void**, void*)>(assign->compiledFunction());
    EXPECT_EQ(twin(&cell, a), &cell);
    EXPECT_EQ(cell, a);

    // One inside a module: the short name for its reference, qualified names in its functions.
    auto* module = new Namespace(context, "lib");
    context->globalModule()->addSymbol(module);
    auto* inner = new OpaqueType(context, "file");
    module->addSymbol(inner);
    // The reference is found in the module as "file&", without the module's name, while its
    // assignment is still found in the global module. Printing uses the qualified name,
    // "lib.file".
    EXPECT_NE(module->findSymbol(context->lookupName("file&")), nullptr);
    EXPECT_NE(TreeBuilder::overload(context->globalModule(), "=", {inner->referenceType(), inner}), nullptr);
    EXPECT_EQ(printed(inner, Value()), "<#lib.file 0x0>");
    // A type without a name gets a placeholder, and its reference type is named from that.
    auto* unnamed = new OpaqueType(context, nullptr);
    context->globalModule()->addSymbol(unnamed);
    EXPECT_EQ(unnamed->referenceType()->name().str(), "$noname$&");
}

} // namespace

} // namespace QzTest
