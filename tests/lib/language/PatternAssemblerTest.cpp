// Unions and patterns as the parser hands them to the node assembler: tag
// constructors made from the payload type's, tuple patterns binding fields,
// the shapes of list patterns, and their reports.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "core/TupleType.h"
#include "core/TypePattern.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/BaseFunctions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace QzTest;

namespace {

// The tests make the calls a parser would make, on one assembler that keeps its scope and stack
// frame between calls. Anything a test opens, such as a union's scope or a frame of variables,
// therefore stays open until it is closed. Failures come back as null and as text in `errors`; no
// source name is set, which is why those reports start with a comma.
class PatternAssemblerTest : public ThreadRunTest
{
  protected:
    // The context comes from the base class, so it already exists here; the member stream is also
    // constructed before this body runs.
    PatternAssemblerTest() { context->setError(errors); }

    Name name(const char* text) { return context->internName(text); }
    using Pattern = NodeAssembler::Pattern;
    // The names of the list, in order.
    Pattern* names(std::initializer_list<const char*> texts)
    {
        // Stays at the head of the chain while later patterns are appended behind it. An empty
        // list gives null.
        Pattern* first = nullptr;
        for (const char* text : texts)
        {
            Pattern* p = assembler.newPattern(name(text));
            if (first) assembler.appendPattern(first, p);
            else first = p;
        }
        return first;
    }
    Node* tuple(std::initializer_list<int> values)
    {
        std::vector<const Type*> types(values.size(), context->intType);
        // Taken from the assembler, so it has to be given back below once the call has been built
        // from it.
        NodeList elements = assembler.emptyNodeList();
        for (int v : values)
            elements.vector->push_back(builder.constant(v));
        Node* node = assembler.call(context->tupleType(types), elements, true);
        assembler.removeNodeList(elements);
        return node;
    }
    // The functions of the name that the scope holds itself.
    std::vector<const Function*> functions(const Symbol* scope, const char* text)
    {
        std::vector<const Function*> out;
        // The overload chain may hold symbols that are not functions and functions of other
        // scopes. The cast drops the former and the scope comparison the latter, so what is
        // counted is what this scope declares.
        for (const Symbol* s = scope->findSymbol(name(text)); s; s = s->nextOverload())
            if (const auto* f = dynamic_cast<const Function*>(s); f && f->scope() == scope) out.push_back(f);
        return out;
    }

    std::ostringstream errors;
    // Built after the base class, whose context and process it takes.
    NodeAssembler assembler{context, process, nullptr};
};

TEST_F(PatternAssemblerTest, ATuplePatternBindsTheFieldsAndHidesTheWildcard)
{
    // No type is declared, so each variable takes its type from the value bound to it. That is how
    // `a` comes to be an int below.
    assembler.declarationType(nullptr, false);
    // The value (7, 8) is taken apart by position: a gets 7, and the 8 goes to "_", which cannot
    // be looked up afterwards.
    Node* bound = assembler.resolvePatterns(assembler.newPattern(names({"a", "_"}), "?tuple"), tuple({7, 8}));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(assembler.findTypeInScope<Variable>(name("_")), nullptr);
    const Variable* a = assembler.findTypeInScope<Variable>(name("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->storageClass(), context->intType);
    // The binding has to come first in the list: it stores the fields, and the read of `a` added
    // next would otherwise find nothing stored.
    NodeList statements = assembler.newNodeList(bound);
    statements.vector->push_back(assembler.dereferenceVariable(a));
    // Closes the frame that holds the pattern's variables and returns a single node that can be
    // run.
    Node* root = assembler.endStackFrame(statements);
    assembler.removeNodeList(statements);
    EXPECT_EQ(value(root), 7);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(PatternAssemblerTest, PatternCountsAndTypesMustFitTheValue)
{
    assembler.declarationType(nullptr, false);
    Node* triple = tuple({1, 2, 3});
    // The type's name is taken from the node, so the test does not depend on how tuple types are
    // spelled.
    const std::string type = triple->type()->fullyQualifiedName().str();
    assembler.resolvePatterns(assembler.newPattern(names({"a", "_"}), "?tuple"), triple);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Number of patterns (2) does not match number of fields (3) in type \"" +
                                type + "\"\n");
    errors.str("");
    // A one-field tuple would fit the single name by count, but a tuple is not a list, so the kind
    // of type is what fails here.
    EXPECT_EQ(assembler.resolvePatterns(assembler.newPattern(names({"b"}), "?list"), tuple({1})), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Pattern will not match against type \"" +
                                tuple({1})->type()->fullyQualifiedName().str() +
                                "\", requires match of type pattern \"?list\"\n");
    errors.str("");
    // An unknown type pattern fails as soon as the pattern is made, before there is a value to
    // hold against it.
    EXPECT_EQ(assembler.newPattern(names({"c"}), "?no_such_pattern"), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Bad type pattern in newPattern() (?no_such_pattern)\n");
}

TEST_F(PatternAssemblerTest, AValuePatternTestsEqualityAndNilIdentity)
{
    assembler.declarationType(nullptr, false);
    // The value is put in a variable so that it is not a constant. The comparison with 3 then
    // stays in the tree as a call of "==", where the test can see it.
    ASSERT_NE(assembler.declareInitializer(name("v"), builder.constant(4)), nullptr);
    Node* value = assembler.dereferenceVariable(assembler.findTypeInScope<Variable>(name("v")));
    Node* test = assembler.resolvePatterns(assembler.newPattern(builder.constant(3)), value);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->symbol->name(), name("__bool_pattern_test"));
    ASSERT_EQ(test->numArgs(), 1u);
    // The equality call sits inside the pattern test as its one argument, so each value pattern
    // adds one condition.
    EXPECT_EQ(test->arg(0)->symbol->name(), name("=="));
    // Nil against nil compares identities, here while compiling.
    Node* nil = assembler.constant(context->Context::nilType());
    // Two separate nil nodes are compared, so the true result comes from their values and not from
    // their being the same node.
    Node* same = assembler.resolvePatterns(assembler.newPattern(nil), assembler.constant(context->Context::nilType()));
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->numArgs(), 1u);
    // Has to hold before the cast in the next check, which treats the node as a DataNode.
    ASSERT_TRUE(NodeAssembler::isConstant(same->arg(0)));
    EXPECT_TRUE(static_cast<DataNode*>(same->arg(0))->data._bool);
    EXPECT_EQ(errors.str(), "");
    // Closes the frame that the declaration of `v` opened. Nothing is run in this test, so no
    // statements are passed.
    assembler.endStackFrame();
}

TEST_F(PatternAssemblerTest, ListPatternsNestHeadAndTail)
{
    // [x]: x and "_".
    Pattern* one = names({"x"});
    // Rewrites the chain in place, so `one` remains the head. With false the names are the
    // elements alone, and a "_" is added to stand for whatever follows the last of them.
    assembler.unflattenPattern(one, "?list", false);
    ASSERT_NE(one->next, nullptr);
    EXPECT_EQ(one->next->name, name("_"));
    EXPECT_EQ(one->next->next, nullptr);
    // [x, y]: x, then ?list(y, _).
    Pattern* two = names({"x", "y"});
    assembler.unflattenPattern(two, "?list", false);
    // A list pattern has exactly two parts, the head and the rest. With two names the second part
    // is therefore a nested ?list of its own, which again holds a head and a rest.
    Pattern* rest = two->next;
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->next, nullptr);
    ASSERT_NE(rest->typePattern, nullptr);
    EXPECT_EQ(rest->typePattern->name(), name("?list"));
    ASSERT_NE(rest->sub, nullptr);
    EXPECT_EQ(rest->sub->name, name("y"));
    ASSERT_NE(rest->sub->next, nullptr);
    EXPECT_EQ(rest->sub->next->name, name("_"));
    // x : y : tail: x, then ?list(y, tail).
    Pattern* cons = names({"x", "y", "tail"});
    // With true the last name already is the rest of the list. y and tail fill the inner pair, and
    // no "_" is added.
    assembler.unflattenPattern(cons, "?list", true);
    ASSERT_NE(cons->next, nullptr);
    ASSERT_NE(cons->next->sub, nullptr);
    EXPECT_EQ(cons->next->sub->name, name("y"));
    ASSERT_NE(cons->next->sub->next, nullptr);
    EXPECT_EQ(cons->next->sub->next->name, name("tail"));
    // Nothing may follow the tail, or the inner pattern would have a third part.
    EXPECT_EQ(cons->next->sub->next->next, nullptr);
}

TEST_F(PatternAssemblerTest, TagsAreDeclaredOnlyInAUnion)
{
    // The scope is still the global module, whose name is empty, hence the (\"\") in the report.
    EXPECT_EQ(assembler.declareVariantTagType("Loose", context->intType), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Variant Tag \"Loose\" of type \"int\" cannot be declared in this "
                            "scope (\"\")\n");
    // Makes the union the current scope, in which the tags that follow are declared. It stays so
    // until popScope().
    VariantType* shape = assembler.declareVariantType("Shape");
    EXPECT_EQ(assembler.scope(), shape);
    // The void type stands for a tag without a payload.
    VariantTagType* empty = assembler.declareVariantTagType("Empty", context->voidType);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->scope(), shape);
    // Only the tag's own constructor.
    EXPECT_EQ(functions(empty, "Empty").size(), 1u);
    assembler.popScope();
    EXPECT_EQ(assembler.scope(), context->globalModule());
}

TEST_F(PatternAssemblerTest, ATagOfAClassGetsOneConstructorPerClassConstructor)
{
    auto* point = new Class(context, "Point", nullptr);
    // The class has to be in the global module before the constructors below, which refer to it by
    // the name "Point".
    context->globalModule()->addSymbol(point);
    // The first "Point" argument is the object under construction. A tag constructor made from
    // this one leaves it out and takes the int and the float.
    point->addSymbol(new Function(context, "Point", nodeFunc<void*>(BaseFunctions::dereference), 0,
                                  Function::DeclReturn, "Point", Function::DeclArgs, "Point", "int", "float",
                                  Function::DeclEnd));
    // The object's own copy and constructors over type patterns make none.
    point->addSymbol(new Function(context, "Point", nodeFunc<void*>(BaseFunctions::dereference), 0,
                                  Function::DeclReturn, "Point", Function::DeclArgs, "Point&", Function::DeclEnd));
    point->addSymbol(new Function(context, "Point", nodeFunc<void*>(BaseFunctions::dereference), 0,
                                  Function::DeclReturn, "Point", Function::DeclArgs, "Point", "?", Function::DeclEnd));
    VariantType* shape = assembler.declareVariantType("Shape");
    // The class has a usable constructor but no __allocate yet. The generated function must create
    // the object itself, so the whole tag fails.
    EXPECT_EQ(assembler.declareVariantTagType("At", point), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Internal failure generating union constructor Shape.At.At: "
                            "__allocate() not found in type Point.Point\n");
    errors.str("");
    point->addSymbol(new Function(context, "__allocate", nodeFunc<void*>(BaseFunctions::classAllocate), 0,
                                  Function::DeclReturn, "Point", Function::DeclEnd));
    // A new tag name, so that the failed "At" plays no part in what is counted below.
    VariantTagType* at = assembler.declareVariantTagType("Near", point);
    ASSERT_NE(at, nullptr);
    const auto made = functions(at, "Near");
    // The tag's own constructor, then the one from Point(Point, int, float).
    ASSERT_EQ(made.size(), 2u);
    // The order of the overloads is not relied on: the generated constructor is recognized by its
    // two parameters.
    const Function* generated = made[0]->numArgs() == 2 ? made[0] : made[1];
    ASSERT_EQ(generated->numArgs(), 2);
    // The names count from 1, matching the positions in Point's constructor, where position 0 is
    // the object.
    EXPECT_EQ(generated->parameter(0)->name(), name("_1"));
    EXPECT_EQ(generated->argType(0), context->intType);
    EXPECT_EQ(generated->parameter(1)->name(), name("_2"));
    // The constructor returns the union and not the tag or the class, so its result can be used
    // directly as a Shape.
    EXPECT_EQ(generated->returnType(), shape);
    EXPECT_NE(generated->body(), nullptr);
    EXPECT_EQ(errors.str(), "");
    // Leaves the union's scope that declareVariantType() entered, so the assembler ends where it
    // began.
    assembler.popScope();
}

} // namespace
