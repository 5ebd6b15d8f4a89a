// The language context: what its constructor adds and in which order, the
// array type factory, exception objects, and two contexts side by side.

#include "LanguageFixture.h"

#include "core/Alias.h"
#include "modules/MathModule.h"
#include "modules/MathUtilModule.h"
#include "types/DynamicArrayType.h"
#include "types/FixedArrayType.h"
#include "types/HalfType.h"
#include "types/ObjectInterface.h"
#include "types/StringType.h"
#include "types/TypePatterns.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Each test gets a context of its own, made by the member initializer and deleted in the
// destructor, so symbols and array types added by one test never reach the next. The machine is
// shared by the test program and is therefore not deleted here.
class LangContextTest : public ::testing::Test
{
  protected:
    ~LangContextTest() override { delete context; }

    // The symbol of that name in the global module, the first of its chain.
    Symbol* global(const char* name) const
    {
        // A null name means there is nothing to search for, so the module is only asked for a name
        // the context knows.
        const Name n = context->lookupName(name);
        return n.isNull() ? nullptr : context->globalModule()->findSymbol(n);
    }
    // The machine comes before any context.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
};

TEST_F(LangContextTest, TheConstructorFillsTheGlobalModuleAndTheSlots)
{
    const std::vector<std::string> patterns = {"?dyn_array", "?fixed_array", "?opaque", "?list", "?bool_rep",
                                               "?varargs", "?type", "?", "?+", "??+", "?class", "?tuple",
                                               "?object_not_tuple", "?class_not_tuple", "?reference",
                                               "?class_or_interface", "?non_primitive_or_nil",
                                               "?non_primitive_reference", "?function", "?variant"};
    // The cast gives null both for a missing symbol and for one that is no pattern, so either one
    // fails with the name printed.
    for (const std::string& name : patterns)
        EXPECT_NE(dynamic_cast<TypePattern*>(global(name.c_str())), nullptr) << name;
    for (const char* repeating : {"?varargs", "?+", "??+"})
        EXPECT_TRUE(static_cast<TypePattern*>(global(repeating))->repeating()) << repeating;
    EXPECT_EQ(context->matchAnyTypePattern, global("?type"));
    auto* root = dynamic_cast<Alias*>(global("__root"));
    // The alias is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->alias(), context->globalModule());

    const std::vector<std::pair<const char*, const Symbol*>> types = {
        {"nil", context->nilType},       {"void", context->voidType},     {"int", context->intType},
        {"int64", context->int64Type},   {"short", context->shortType},   {"float", context->floatType},
        {"double", context->doubleType}, {"bool", context->boolType},     {"object", context->objectInterface},
        {"char", context->charType},     {"byte", context->byteType},     {"exception", context->exceptionType},
        {"string", context->stringType}, {"half", context->halfType},     {"math", context->mathModule},
        {"math_util", context->mathUtilModule}};
    // Pointers are compared, not names: the slot in the context and the symbol in the module must
    // be the same object.
    for (const auto& [name, type] : types)
        EXPECT_EQ(global(name), type) << name;
    // Each type declares its "?:" when it is added: the chain shows the order
    // (after its head, later additions come first), the structural one the
    // internal functions brought at its head.
    std::vector<std::string> chain;
    // Walks the overloads from the head of the chain and records one word for each.
    for (Symbol* s = global("?:"); s; s = s->nextOverload())
    {
        auto* f = static_cast<Function*>(s);
        // The argument types can be read only after the function is resolved.
        f->resolve();
        // Argument 0 is the condition, so argument 1 tells which type the overload belongs to. The
        // structural one is recognised by its class instead.
        chain.push_back(dynamic_cast<NonPrimitiveCondExr*>(f) ? "structural" : f->argType(1)->name().str());
    }
    // Read from the end, this is the order of addition: int, int64, short, float and so on up to
    // symbolic_constant. Adding a type to the constructor, or moving one, changes this list.
    EXPECT_EQ(chain, (std::vector<std::string>{"structural", "symbolic_constant", "parameter_symbol", "variable_symbol",
                                               "function_symbol", "type_symbol", "symbol", "vector float[2]",
                                               "vector float[3]", "vector float[4]", "byte", "char", "half", "double",
                                               "float", "short", "int64", "int"}));

    // The derived class has data members named nilType and boolType, which hide the base's
    // accessors of the same names. The accessors are reached through a base pointer.
    const Context* base = context;
    EXPECT_EQ(base->nilType(), context->nilType);
    EXPECT_EQ(base->boolType(), context->boolType);
    EXPECT_EQ(base->exceptionClass(), context->exceptionType);
    EXPECT_EQ(base->dynamicCastFunction(), global("__dynamic_cast"));
    EXPECT_EQ(context->noOpFunction, global("__no_op"));
    EXPECT_EQ(context->caseFunction, global("__case"));
    EXPECT_EQ(context->charArrayType->fullyQualifiedName().str(), "char[]");
    EXPECT_EQ(context->float4ArrayType->fullyQualifiedName().str(), "float[4]");
    EXPECT_EQ(context->float2ArrayType->elementCount(), 2u);
}

TEST_F(LangContextTest, ArrayTypesAreMadeOnceAndFoundByName)
{
    const Type* f = context->floatType;
    // The arguments are the element type, the number of dimensions and then one size for each. The
    // constructor has already made float[4], so this request must find that object and not make a
    // second one.
    Type* four = context->arrayType(f, 1, 4);
    EXPECT_EQ(four, context->float4ArrayType);
    EXPECT_EQ(context->arrayType(f, 1, 4), four);
    Type* square = context->arrayType(f, 2, 4, 4);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->fullyQualifiedName().str(), "float[4,4]");
    EXPECT_EQ(context->arrayType(f, 2, 4, 4), square);
    // The sizes given as a vector lead to the same type as the sizes given one by one.
    const std::vector<uint64_t> dims = {4, 4};
    EXPECT_EQ(context->arrayType(f, dims), square);
    EXPECT_NE(dynamic_cast<FixedArrayType*>(square), nullptr);

    // A size of 0 in a single dimension asks for the dynamic array, float[].
    Type* dynamic = context->arrayType(f, 1, 0);
    EXPECT_EQ(dynamic->fullyQualifiedName().str(), "float[]");
    EXPECT_EQ(dynamic->scope(), f->scope());
    EXPECT_EQ(context->arrayType(f, 1, 0), dynamic);
    Bindings bindings;
    // A match counts 1 and a mismatch 0. The dynamic and the fixed pattern must tell float[] and
    // float[4,4] apart.
    EXPECT_EQ(static_cast<TypePattern*>(global("?dyn_array"))->match(dynamic, bindings), 1);
    EXPECT_EQ(static_cast<TypePattern*>(global("?dyn_array"))->match(square, bindings), 0);
    EXPECT_EQ(static_cast<TypePattern*>(global("?fixed_array"))->match(square, bindings), 1);

    // No type is made when a 0 stands among several dimensions, or when the element is void or a
    // type pattern; the answer is null.
    EXPECT_EQ(context->arrayType(f, 2, 4, 0), nullptr);
    EXPECT_EQ(context->arrayType(context->voidType, 1, 0), nullptr);
    EXPECT_EQ(context->arrayType(context->matchAnyTypePattern, 1, 0), nullptr);
    // A refused request must not leave its name behind in the module either.
    EXPECT_EQ(global("void[]"), nullptr);

    // An element named with a blank goes in parentheses.
    auto* spaced = new ObjectType(context, "vector thing");
    // An array type gets the scope of its element, as checked for float above, so the element is
    // put into a module first.
    context->globalModule()->addSymbol(spaced);
    EXPECT_EQ(context->arrayType(spaced, 1, 0)->fullyQualifiedName().str(), "(vector thing)[]");
    EXPECT_EQ(context->arrayType(spaced, 1, 2)->fullyQualifiedName().str(), "(vector thing)[2]");
}

TEST_F(LangContextTest, BuiltInsAndArrayTypesCarryNoArchiveMark)
{
    // Tests the one bit of the symbol's state that archiving sets on new symbols.
    auto marked = [](const Symbol* s) { return (s->state() & Symbol::PrimaryBit) != 0; };
    EXPECT_FALSE(marked(context->intType));
    // With archiving on, new symbols are marked, but the array type made on demand must stay
    // unmarked.
    context->setArchiving(true);
    Type* made = context->arrayType(context->doubleType, 1, 0);
    // Making the array type must leave the archiving mode as it was.
    EXPECT_TRUE(context->archiving());
    EXPECT_FALSE(marked(made));
    // The counter-check: an ordinary symbol made in the same mode does get the mark, so the
    // unmarked array type is no accident of the mode being off.
    EXPECT_TRUE(marked(new Namespace(context, "marked")));
    context->setArchiving(false);
}

TEST_F(LangContextTest, ExceptionObjectsKeepMessageOrNameTheClass)
{
    OutOfRangeException withMessage(nullptr);
    auto* object = static_cast<ExceptionType::Exception*>(context->exceptionObject(withMessage));
    EXPECT_EQ(object->type, context->exceptionType);
    EXPECT_EQ(std::string(object->message.c_str()), "out of range");
    // Its message is empty, so the exception object has to take its text from the class.
    class Quiet : public Exception
    {
      public:
        Quiet() : Exception("", nullptr) {}
    };
    Quiet quiet;
    auto* named = static_cast<ExceptionType::Exception*>(context->exceptionObject(quiet));
    const std::string message = named->message.c_str();
    // Only a part of the text is looked for, because the full name of a local class also names the
    // function around it.
    EXPECT_NE(message.find("Quiet"), std::string::npos) << message;
    // "_Z" begins a mangled C++ name, so its absence shows that the readable form was stored.
    EXPECT_EQ(message.find("_Z"), std::string::npos) << message;
}

TEST_F(LangContextTest, TwoContextsKeepTheirOwnTypes)
{
    auto* other = new QzLangContext("other", "other");
    EXPECT_NE(other->intType, context->intType);
    // Both contexts make an int[] before one is deleted, so a table shared between them would show
    // up as equal pointers here or as a lost type below.
    Type* mine = context->arrayType(context->intType, 1, 0);
    Type* theirs = other->arrayType(other->intType, 1, 0);
    EXPECT_NE(mine, theirs);
    delete other;
    // Deleting the other context must leave this one's array type, names and int type usable.
    EXPECT_EQ(context->arrayType(context->intType, 1, 0), mine);
    EXPECT_EQ(global("int"), context->intType);
    std::ostringstream out;
    context->intType->outputValue(out, Value::holding(int32_t(7)), false);
    EXPECT_EQ(out.str(), "7");
}

} // namespace

} // namespace QzTest
