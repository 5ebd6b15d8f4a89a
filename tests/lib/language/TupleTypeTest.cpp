// Tuple types: one per element list, their members and constructors, built
// and printed by trees on both thread kinds.
#include "AggregateTest.h"

#include "core/ClassInstance.h"
#include "core/ReferenceType.h"
#include "core/TupleType.h"
#include "exec/BaseFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace QzTest;

namespace {

// Checks the tuple types a context hands out: their identity, names, members, constructors,
// references and printing. The fixture asks for the (int, float) tuple once and shares it as
// `pair`, and two helpers find a tuple's constructors by name and node function. One test inspects
// these declarations, and the next calls them in trees and compares the printed text. The last
// test fills instances by hand to get a value that contains itself.
class TupleTypeTest : public AggregateTest
{
  protected:
    TupleTypeTest() : pair(context->tupleType({context->intType, context->floatType})) {}

    // Both constructors are declared in the global module under the tuple's own name, so the node
    // function passed here is what tells this overload from the aggregate one.
    Function* defaultConstructor(TupleType* tuple)
    {
        return declared(context->globalModule(), tuple->name().c_str(), nodeFunc<void*>(TupleType::defaultConstructor));
    }
    Function* aggregateConstructor(TupleType* tuple)
    {
        return declared(context->globalModule(), tuple->name().c_str(),
                        nodeFunc<void*>(TupleType::aggregateConstructor));
    }

    TupleType* pair;
};

TEST_F(TupleTypeTest, OneTypePerElementListWithItsMembersAndConstructors)
{
    // Tuple types are compared by address, so a second request with the same elements in the same
    // order must give back the same object.
    EXPECT_EQ(context->tupleType({context->intType, context->floatType}), pair);
    EXPECT_EQ(pair->name().str(), "(int,float)");
    EXPECT_EQ(context->tupleType({})->name().str(), "()");
    // Order is part of the identity: (float,int) and (int,float) are different types although they
    // have the same elements.
    EXPECT_NE(context->tupleType({context->floatType, context->intType}), pair);

    ASSERT_EQ(pair->memberVariables().size(), 2u);
    EXPECT_EQ(pair->memberVariables()[0]->name().str(), "_0");
    EXPECT_EQ(pair->memberVariables()[0]->storageClass(), context->intType);
    EXPECT_EQ(pair->memberVariables()[1]->name().str(), "_1");
    EXPECT_EQ(pair->memberVariables()[1]->storageClass(), context->floatType);

    Function* none = defaultConstructor(pair);
    Function* both = aggregateConstructor(pair);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(none->numArgs(), 0);
    EXPECT_EQ(both->numArgs(), 2);
    EXPECT_EQ(both->returnType(), pair);
    EXPECT_TRUE(both->isPure());
    EXPECT_TRUE(both->isNative());
    EXPECT_NE(declared(pair, "__allocate", nodeFunc<void*>(TupleType::defaultConstructor)), nullptr);
    // Checking the scope of the symbol that was found makes sure the tuple declares __allocate
    // itself, and that the lookup did not end in some other scope.
    EXPECT_EQ(pair->findSymbol(context->internName("__allocate"))->scope(), pair);

    // Reading through and assigning to a reference of the tuple.
    ASSERT_NE(pair->referenceType(), nullptr);
    EXPECT_EQ(pair->referenceType()->name().str(), "(int,float)&");
    // The conversion from reference to value shares its name with the constructors, so it is again
    // picked out by its node function.
    Function* conversion = declared(context->globalModule(), "(int,float)", nodeFunc<void*>(BaseFunctions::dereference));
    ASSERT_NE(conversion, nullptr);
    EXPECT_TRUE(conversion->isCast());
    EXPECT_EQ(conversion->argType(0), pair->referenceType());
    Function* assign = assignmentOf(context->globalModule(), pair);
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->nodeFunc(), nodeFunc<void*>(BaseFunctions::assign));
    EXPECT_EQ(assign->argType(0), pair->referenceType());
    EXPECT_EQ(assign->returnType(), pair->referenceType());

    // Tuples may be reduced at compile time, unlike objects of other classes.
    EXPECT_EQ(pair->typeFlags() & Type::MutableObjectFlag, 0);
}

TEST_F(TupleTypeTest, TreesBuildAndPrintTuples)
{
    TupleType* empty = context->tupleType({});
    // The "allocated" row shows that the default constructor leaves zeroed elements, and the "nil"
    // row that a null pointer typed as a tuple prints as nil without its elements being read.
    const struct
    {
        const char* what;
        Node* tree;
        const char* text;
    } cases[] = {
        {"both elements", builder.call(aggregateConstructor(pair), {builder.constant(1), constant(2.5f)}),
         "(1, 2.5)"},
        {"allocated", builder.call(defaultConstructor(pair)), "(0, 0.0)"},
        {"empty", builder.call(defaultConstructor(empty)), "()"},
        {"nil", builder.object(pair, nullptr), "nil"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printed(c.tree), c.text);
    }
    // An element that fails leaves the error to the caller.
    EXPECT_EQ(error(builder.call(show, {builder.call(aggregateConstructor(pair),
                                                    {builder.call(builder.fail), constant(1.5f)})})),
              "out of range");
}

TEST_F(TupleTypeTest, ATupleInsideItselfPrintsOnce)
{
    // box holds a tuple of an int and a box; the tuple holds the box.
    Class* box = builder.declareClass("Box", nullptr);
    TupleType* tuple = context->tupleType({context->intType, box});
    // The two types refer to each other, so Box is declared without fields first, the tuple is
    // made over it, and the field that closes the circle is added last.
    box->addSymbol(new MemberVariable(context, "inner", tuple, 0, false, Variable::Attribute(3)));
    ClassInstance* outer = ClassInstance::allocate(tuple);
    ClassInstance* boxed = ClassInstance::allocate(box);
    const int32_t one = 1;
    std::memcpy(outer->field(0), &one, sizeof one);
    // An element of class type is stored as a pointer, so the bytes copied are those of the
    // pointer and not of the Box.
    std::memcpy(outer->field(1), &boxed, sizeof boxed);
    std::memcpy(boxed->field(0), &outer, sizeof outer);
    std::ostringstream out;
    // outputValue takes the address of the variable that holds the pointer, not the pointer
    // itself.
    tuple->outputValue(out, static_cast<void*>(&outer), false);
    // The tuple prints 1, then Box, whose field leads back to the tuple still being printed. The
    // placeholder stands there in place of endless recursion.
    EXPECT_EQ(out.str(), "(1, Box {(...ad infinitum...)})");
}

} // namespace
