// The node assembler's classes, interfaces and literals, driven as the parser
// drives them: what each declaration adds and where, and the placeholders
// of literals whose element types are not known yet.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "core/ASTNode.h"
#include "core/Interface.h"
#include "core/Symbol.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace QzTest {

namespace {

// Declares small classes, interfaces and literals straight through a NodeAssembler, then looks in
// the symbol tables and nodes for what that left behind. A successful declaration leaves its own
// scope current, so a test pops it before it calls generateDefaults. The helpers walk overload
// chains because a class, its conversion function and its constructor can share one name. Error
// text collects in a string stream, so a test can demand an exact message or none.
class ClassAssemblerTest : public ::testing::Test, public CollectorScanned
{
  protected:
    ClassAssemblerTest() { context->setError(errors); }
    ~ClassAssemblerTest() override { delete context; }

    Name name(const char* text) const { return context->internName(text); }
    // The first symbol of kind T of that name in the scope's own table.
    template <typename T> T* first(const Symbol* scope, const char* text) const
    {
        // In the first test the class and its conversion function are both called "Square" in the
        // enclosing scope, so the chain is filtered by kind: asking for a Function passes over the
        // Class.
        for (Symbol* s = scope->findSymbol(name(text)); s; s = s->nextOverload())
            if (auto* kind = dynamic_cast<T*>(s)) return kind;
        return nullptr;
    }
    int functionsNamed(const Symbol* scope, const char* text) const
    {
        // Functions owned by another scope are not counted, so the result tells what was added to
        // this one.
        int count = 0;
        for (Symbol* s = scope->findSymbol(name(text)); s; s = s->nextOverload())
            count += dynamic_cast<Function*>(s) && s->scope() == scope;
        return count;
    }
    Class* classWithFields(const char* className, std::initializer_list<const Type*> types)
    {
        // The new class becomes the current scope; popScope below restores the enclosing one, so a
        // second class is not nested in the first. generateDefaults is left to the test, which may
        // still add members before it.
        Class* type = assembler.declareClass(className, assembler.emptySymbolList(), false);
        int i = 0;
        for (const Type* field : types)
        {
            const std::string fieldName = "f" + std::to_string(i++);
            type->addSymbol(new MemberVariable(context, fieldName.c_str(), field, 0, false, Variable::Attribute(3)));
        }
        assembler.popScope();
        return type;
    }

    // The comma operator runs ensureMachine before the context is constructed. Members are
    // initialised in declaration order, so context has to stay above assembler, which takes it.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    std::ostringstream errors;
    NodeAssembler assembler{context, nullptr, nullptr};
};

TEST_F(ClassAssemblerTest, AClassKeepsOnlyClassBasesAndDeclaresItsConversionAndAllocation)
{
    Class* base = classWithFields("Base", {});
    auto* shape = new Interface(context, "Shape");
    context->globalModule()->addSymbol(shape);
    Symbol* enclosing = assembler.scope();

    // The interface stands ahead of the class, so a base picked by position alone would be the
    // wrong one. It is left out of superClasses without an error.
    SymbolList bases = assembler.newSymbolList(shape);
    bases.vector->push_back(base);
    Class* type = assembler.declareClass("Square", bases, false);
    assembler.removeSymbolList(bases);

    EXPECT_EQ(assembler.scope(), type);
    EXPECT_EQ(type->scope(), enclosing);
    ASSERT_EQ(type->superClasses().size(), 1u);
    EXPECT_EQ(type->superClasses()[0], base);
    auto* reference = first<ReferenceType>(enclosing, "Square&");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->dereferencedType(), type);
    auto* conversion = first<Function>(enclosing, "Square");
    ASSERT_NE(conversion, nullptr);
    EXPECT_TRUE(conversion->isCast());
    EXPECT_EQ(conversion->returnType(), type);
    EXPECT_EQ(conversion->argType(0), reference);
    auto* allocate = first<Function>(type, "__allocate");
    ASSERT_NE(allocate, nullptr);
    EXPECT_EQ(allocate->returnType(), type);
    EXPECT_EQ(allocate->numArgs(), 0);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(ClassAssemblerTest, TheGeneratedConstructorTakesEachFieldWithAZeroDefault)
{
    Class* type = classWithFields("P", {context->intType, context->floatType});
    assembler.generateDefaults(type);

    EXPECT_TRUE(type->frozen());
    // Two fields make three parameters: this, then _0 and _1, numbered by position and not named
    // after f0 and f1. Just this lacks a default, hence the minimum of 1.
    ASSERT_EQ(functionsNamed(type, "P"), 1);
    const Function* constructor = first<Function>(type, "P");
    ASSERT_EQ(constructor->numArgs(), 3);
    EXPECT_EQ(constructor->minArgs(), 1);
    EXPECT_EQ(constructor->returnType(), type);
    const char* const names[] = {"this", "_0", "_1"};
    const Type* const types[] = {type, context->intType, context->floatType};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(constructor->parameter(i), nullptr);
        EXPECT_EQ(constructor->parameter(i)->name().str(), names[i]);
        EXPECT_EQ(constructor->argType(i), types[i]);
        EXPECT_EQ(constructor->parameter(i)->hasDefault(), i > 0);
    }
    EXPECT_NE(constructor->body(), nullptr);
    EXPECT_EQ(assembler.scope(), context->globalModule());
}

TEST_F(ClassAssemblerTest, AClassWithAMethodOfItsOwnNameGetsNoGeneratedConstructor)
{
    Class* type = classWithFields("Q", {context->intType});
    // A generated constructor would take this and _0, two arguments. Finding one function with
    // none shows that the method added here is the one that stayed.
    type->addSymbol(new MemberFunction(context, "Q"));
    assembler.generateDefaults(type);
    EXPECT_EQ(functionsNamed(type, "Q"), 1);
    EXPECT_EQ(first<Function>(type, "Q")->numArgs(), 0);
}

TEST_F(ClassAssemblerTest, AnInterfaceOverAClassIsNotMade)
{
    Class* base = classWithFields("Thing", {});
    Symbol* before = assembler.scope();
    SymbolList bases = assembler.newSymbolList(base);
    // The refusal returns null and leaves the scope as it was, so there is nothing to pop here,
    // unlike after a successful declaration.
    EXPECT_EQ(assembler.declareInterface("Named", bases), nullptr);
    assembler.removeSymbolList(bases);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Interface \"Named\" may not inherit from non-interface \"Thing\"\n");
    EXPECT_EQ(assembler.scope(), before);
    EXPECT_EQ(context->globalModule()->findSymbol(name("Named")), nullptr);
}

TEST_F(ClassAssemblerTest, AnInterfaceGetsItsReferenceBesideItAndItsAssignmentInTheRootModule)
{
    Interface* type = assembler.declareInterface("Named", assembler.emptySymbolList());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(assembler.scope(), type);
    assembler.popScope();
    assembler.generateDefaults(type);
    Symbol* root = context->globalModule();
    auto* reference = first<ReferenceType>(root, "Named&");
    ASSERT_NE(reference, nullptr);
    // The name "=" can have overloads for other types, so the walk looks for the signature
    // (Named&, Named) instead of trusting the first one.
    const Function* assign = first<Function>(root, "=");
    bool found = false;
    for (; assign && !found; assign = assign->nextFunctionOverload())
        found = assign->numArgs() == 2 && assign->argType(0) == reference && assign->argType(1) == type;
    EXPECT_TRUE(found);
}

TEST_F(ClassAssemblerTest, LiteralsWithAnElementOfUnknownTypeArePlaceholdersWithoutError)
{
    for (bool tuple : {true, false})
    {
        NodeList elements = assembler.newNodeList(assembler.constant(context->intType));
        // The int is known and "later" is not. One unknown element is enough to make the whole
        // literal a placeholder, which keeps both elements as its arguments.
        elements.vector->push_back(assembler.unresolvableReference(name("later")));
        Node* node = tuple ? assembler.tupleNode(elements) : assembler.listNode(elements);
        assembler.removeNodeList(elements);
        ASSERT_NE(node, nullptr);
        const ASTNode* placeholder = ASTNode::of(node);
        if (tuple) EXPECT_NE(dynamic_cast<const ASTTupleConstructor*>(placeholder), nullptr);
        else EXPECT_NE(dynamic_cast<const ASTListConstructor*>(placeholder), nullptr);
        EXPECT_EQ(node->numArgs(), 2u);
    }
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(assembler.errorReported());
}

TEST_F(ClassAssemblerTest, LiteralPlaceholdersAreBuiltOnceTheirElementsResolve)
{
    for (bool tuple : {true, false})
    {
        auto* function = new Function(context, tuple ? "makeTuple" : "makeList", nullptr, 0, nullptr,
                                      static_cast<Node*>(nullptr), 0);
        context->globalModule()->addSymbol(function);
        assembler.pushScope(function, true);
        assembler.newStackFrame();
        // The function and variable of the first round stay in the global module, so the second
        // round needs names of its own.
        const char* later = tuple ? "laterForTuple" : "laterForList";
        NodeList elements = assembler.newNodeList(assembler.constant(context->intType));
        elements.vector->push_back(assembler.dereferenceLValue(assembler.unresolvableReference(name(later))));
        Node* literal = tuple ? assembler.tupleNode(elements) : assembler.listNode(elements);
        assembler.removeNodeList(elements);
        function->setFrameSize(assembler.endStackFrame());
        function->setBody(literal);
        assembler.popScope();
        assembler.declareGlobalVariable(context->intType, name(later));

        // The body is a placeholder until this call, which has to come after the missing variable
        // is declared. The result is read back through function->body(), where ASTNode::of then
        // finds no placeholder.
        assembler.patchUnresolved();
        ASSERT_NE(function->body(), nullptr);
        EXPECT_EQ(ASTNode::of(function->body()), nullptr);
        const Type* type = function->body()->type();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->fullyQualifiedName().str(), tuple ? "(int,int)" : "[int]");
    }
    EXPECT_EQ(errors.str(), "");
}

} // namespace

} // namespace QzTest
