// Struct types: one per name and scope, the constructor that fills a given
// instance, and the reference functions of a struct in the global module and
// in a namespace.
#include "AggregateTest.h"

#include "core/ClassInstance.h"
#include "core/ReferenceType.h"
#include "core/StructType.h"
#include "exec/BaseFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace QzTest;

namespace {

// Checks how struct types are created, filled and reached through references. The fixture makes
// Point once in the global module, and the tests find the functions declared for it by name and
// native function. Constructor calls are built as node trees over an instance with known contents,
// run, and compared by their printed text.
class StructTypeTest : public AggregateTest
{
  protected:
    StructTypeTest()
        : point(context->structType(nullptr, "Point", {{"x", context->intType}, {"y", context->intType},
                                                        {"z", context->intType}}))
    {
    }

    // A Point holding 7, 8 and 9.
    ClassInstance* filledPoint()
    {
        ClassInstance* p = ClassInstance::allocate(point);
        // The fields become 7, 8 and 9, so a field the constructor leaves alone is recognised by
        // its old number.
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t v = 7 + i;
            std::memcpy(p->field(size_t(i)), &v, sizeof v);
        }
        return p;
    }

    // The native function is part of the search because a second function, __allocate, is declared
    // in the same type.
    Function* constructor()
    {
        return declared(point, "Point", nodeFunc<void*>(StructType::aggregateConstructor));
    }

    StructType* point;
};

TEST_F(StructTypeTest, ANameMakesOneTypeWhateverTheFields)
{
    // Asking for Point with a single float field must return the existing type, whose three int
    // fields stay as they were: index 2 is still z.
    EXPECT_EQ(context->structType(nullptr, "Point", {{"w", context->floatType}}), point);
    EXPECT_EQ(point->scope(), context->globalModule());
    ASSERT_EQ(point->memberVariables().size(), 3u);
    EXPECT_EQ(point->memberVariables()[2]->name().str(), "z");
    // Structs are mutable objects, so never reduced at compile time.
    EXPECT_NE(point->typeFlags() & Type::MutableObjectFlag, 0);

    Function* make = constructor();
    ASSERT_NE(make, nullptr);
    // Four arguments are the instance plus x, y and z. A minimum of one means only the instance is
    // required, so trailing values may be left out.
    EXPECT_EQ(make->numArgs(), 4);
    EXPECT_EQ(make->minArgs(), 1);
    EXPECT_EQ(make->parameter(0)->name().str(), "this");
    EXPECT_NE(declared(point, "__allocate", nodeFunc<void*>(StructType::defaultConstructor)), nullptr);
}

TEST_F(StructTypeTest, ReferenceFunctionsResolveInTheGlobalModuleAndInANamespace)
{
    // The namespace is attached to the global module before the struct is made, which gives the
    // struct the full path shapes.Size.
    auto* shapes = new Namespace(context, "shapes");
    context->globalModule()->addSymbol(shapes);
    StructType* size = context->structType(shapes, "Size", {{"w", context->intType}});
    EXPECT_EQ(size->scope(), shapes);
    EXPECT_EQ(size->fullyQualifiedName().str(), "shapes.Size");
    for (StructType* s : {point, size})
    {
        SCOPED_TRACE(s->name().str());
        // The conversion bears the struct's name but is declared in the scope around the struct,
        // so each struct is searched for in its own scope.
        Function* conversion = declared(s->scope(), s->name().c_str(), nodeFunc<void*>(BaseFunctions::dereference));
        Function* assign = assignmentOf(s->scope(), s);
        ASSERT_NE(conversion, nullptr);
        ASSERT_NE(assign, nullptr);
        // The types below are compared as pointers, so both functions must have resolved their
        // signatures first.
        ASSERT_TRUE(conversion->isResolved());
        ASSERT_TRUE(assign->isResolved());
        EXPECT_EQ(conversion->argType(0), s->referenceType());
        EXPECT_EQ(conversion->returnType(), s);
        // Assignment yields the reference and not the struct, so its result can itself be
        // dereferenced or assigned to.
        EXPECT_EQ(assign->returnType(), s->referenceType());
        EXPECT_EQ(assign->argType(0), s->referenceType());
        EXPECT_EQ(assign->nodeFunc(), nodeFunc<void*>(BaseFunctions::assign));
    }
}

TEST_F(StructTypeTest, TheConstructorFillsTheInstanceFromTheFirstField)
{
    Function* allocate = declared(point, "__allocate", nodeFunc<void*>(StructType::defaultConstructor));
    // Values fill the fields from x onwards. With {1, 2} the first two are overwritten and z keeps
    // its 9, giving Point {1, 2, 9}.
    const struct
    {
        const char* what;
        std::vector<Node*> values;
        const char* text;
    } cases[] = {
        {"the instance only", {}, "Point {7, 8, 9}"},
        {"one value", {builder.constant(1)}, "Point {1, 8, 9}"},
        {"two values", {builder.constant(1), builder.constant(2)}, "Point {1, 2, 9}"},
        {"every value", {builder.constant(1), builder.constant(2), builder.constant(3)}, "Point {1, 2, 3}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row gets its own instance because the constructor writes into its first argument,
        // and a shared one would carry values from row to row.
        std::vector<Node*> args{builder.object(point, filledPoint())};
        args.insert(args.end(), c.values.begin(), c.values.end());
        // The node is built by hand because its argument count varies, from 1 for the instance
        // alone to 4 with every value.
        auto* make = new Node(int(args.size()), constructor()->func(nullptr), constructor());
        make->setArgs(args.data(), args.size());
        EXPECT_EQ(make->type(), point);
        EXPECT_EQ(printed(make), c.text);
    }
    // A newly allocated instance is passed straight to the constructor. Only x is given, so y and
    // z keep their initial zeros.
    EXPECT_EQ(printed(builder.call(constructor(), {builder.call(allocate), builder.constant(4)})), "Point {4, 0, 0}");
    // A nil instance has no fields to write to, so the call must end in an error.
    EXPECT_EQ(error(builder.call(show, {builder.call(constructor(), {builder.object(point, nullptr)})})),
              "nil argument to function");
}

} // namespace
