// Variables: lazily resolved types, names, printing, and the types of the
// nodes that read them or take their address.
#include "LanguageFixture.h"

#include "core/Class.h"
#include "core/ReferenceType.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Builds symbols by hand in a fresh context for each test and checks what variables report: the
// type their type name resolves to, their flags, mangled names and printed text, and the type of a
// node that reads them or takes their address. A test usually creates a variable, puts it in the
// global module through global() and then queries it, because a type name is looked up from the
// scope the variable sits in. The constructor registers a reference type for int first, which the
// tests of address-taking nodes compare against. The fixture owns the context and deletes it after
// the test.
class VariableTest : public ::testing::Test
{
  protected:
    // The context already exists here, since default member initializers run before the
    // constructor body. Without int& in the global module, a node that takes an int variable's
    // address would have no reference type to report.
    VariableTest()
    {
        intReference = new ReferenceType(context, "int&", context->intType);
        context->globalModule()->addSymbol(intReference);
    }
    ~VariableTest() override { delete context; }

    // Hands back the same pointer with its own static type, so a test can create, register and
    // keep a variable in one expression.
    template <typename V>
    V* global(V* variable)
    {
        context->globalModule()->addSymbol(variable);
        return variable;
    }

    static std::string printed(const Symbol* symbol)
    {
        std::ostringstream out;
        symbol->output(out);
        return out.str();
    }

    // Prints through the node's own symbol. The text depends on the node's function too: one
    // variable s gives "int stack s" when read and "int& stack s" when its address is taken.
    static std::string printedUse(const Node* node)
    {
        std::ostringstream out;
        node->symbol->outputNode(out, node);
        return out.str();
    }

    TestContext* context = new TestContext;
    ReferenceType* intReference;
};

TEST_F(VariableTest, TypeNamesBeforeAndAfterResolution)
{
    // The type is given as text. The name must be available from that text while no type of that
    // name exists.
    auto* v = global(new StackVariable(context, "v", "real", 0, 0));
    EXPECT_EQ(v->storageClassName(), context->internName("real"));
    EXPECT_EQ(v->storageClass(), nullptr); // no such type yet, and no exception
    EXPECT_FALSE(v->isResolved());

    auto* m = new Namespace(context, "m");
    context->globalModule()->addSymbol(m);
    auto* floatType = new NativeType<float>(context, "real", FloatRep::_rep);
    m->addSymbol(floatType);
    EXPECT_EQ(v->storageClass(), nullptr); // "real" names nothing from the global scope
    // The two earlier lookups gave null, yet the same variable must resolve now, so a failed
    // lookup must not be remembered as final.
    context->globalModule()->addSymbol(new NativeType<float>(context, "real", FloatRep::_rep));
    ASSERT_NE(v->storageClass(), nullptr);
    EXPECT_EQ(v->storageClassName().str(), "real");

    // The qualifier selects the type inside m although a global "real" exists by now, and it stays
    // part of the name after resolution.
    auto* w = global(new StackVariable(context, "w", "m.real", 0, 0));
    EXPECT_EQ(w->storageClass(), floatType);
    EXPECT_EQ(w->storageClassName().str(), "m.real");

    // A name of two types resolves to neither.
    context->globalModule()->addSymbols(new ObjectType(context, "twice"), new ObjectType(context, "twice"), nullptr);
    auto* ambiguous = global(new StackVariable(context, "a", "twice", 0, 0));
    EXPECT_EQ(ambiguous->storageClass(), nullptr);
    EXPECT_EQ(ambiguous->storageClassName().str(), "twice");

    // Set later, for a variable typed by its first value.
    auto* implicit = global(new StackVariable(context, "i", "nothing", 0, Variable::ImplicitType));
    // "nothing" names no declared type, so the type reported below can come from setStorageClass()
    // alone.
    EXPECT_TRUE(implicit->implicitType());
    implicit->setStorageClass(context->intType);
    EXPECT_EQ(implicit->storageClass(), context->intType);

    // v has a resolved type and adds it; ambiguous has none and adds nothing. Two calls therefore
    // leave one entry.
    std::vector<const Symbol*> dependencies;
    v->symbolDependancies(dependencies);
    ambiguous->symbolDependancies(dependencies);
    EXPECT_EQ(dependencies.size(), 1u);
}

TEST_F(VariableTest, AttributesAreNeverReported)
{
    // The 3 passed as attributes must neither come back from attributes() nor make the variable
    // implicitly typed.
    auto* v = new StackVariable(context, "v", context->intType, 0, 3);
    EXPECT_EQ(v->attributes(), 0u);
    EXPECT_FALSE(v->implicitType());
    // A default value is handed over as a whole Value cell, with the member set that fits the
    // parameter's type, here int.
    Value five;
    five._int = 5;
    auto* p = new ParameterVariable(context, "p", context->intType, 0, five);
    EXPECT_TRUE(p->hasDefault());
    EXPECT_EQ(p->defaultValue()._int, 5);
    EXPECT_EQ(p->address(), 0);
    EXPECT_EQ(p->attributes(), 0u);
    // Leaving out the value means no default. These variables are in no scope, and the query must
    // work without one.
    EXPECT_FALSE((new ParameterVariable(context, "q", "int", 0))->hasDefault());
    EXPECT_FALSE((new FreeVariable(context, "f", context->intType))->hasDefault());
}

TEST_F(VariableTest, MangledNamesAvoidTheWordsOfGeneratedCode)
{
    // Reserved words get two underscores in front. The whole word has to match: "classes" begins
    // with "class" and stays unchanged.
    const struct
    {
        const char* name;
        const char* mangled;
    } cases[] = {{"class", "__class"},   {"this", "__this"},         {"return", "__return"},
                 {"template", "__template"}, {"protected", "__protected"}, {"klass", "klass"},
                 {"classes", "classes"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three variables of one name go into the same module for each case, so mangling must not
        // depend on the name being unique there.
        EXPECT_EQ(global(new StackVariable(context, c.name, context->intType, 0, 0))->mangledName(), c.mangled);
        EXPECT_EQ(global(new ParameterVariable(context, c.name, context->intType, 0))->mangledName(), c.mangled);
        EXPECT_EQ(global(new MemberVariable(context, c.name, context->intType, 0, false, Variable::Attribute(0)))
                      ->mangledName(),
                  c.mangled);
    }
    // Globals are named as any symbol is.
    auto* m = new Namespace(context, "m");
    context->globalModule()->addSymbol(m);
    // The scope's name and an underscore already make the result differ from the reserved word, so
    // "class" in m becomes "m_class" without the double underscore.
    auto* g = new GlobalVariable(context, "class", context->intType, 0, 0, nullptr);
    m->addSymbol(g);
    EXPECT_EQ(g->mangledName(), "m_class");
}

TEST_F(VariableTest, Printing)
{
    EXPECT_EQ(printed(global(new StackVariable(context, "s", context->intType, 0, 0))), "s (int) (on stack)");
    EXPECT_EQ(printed(global(new ParameterVariable(context, "p", context->intType, 0))), "p (int) (parameter)");
    EXPECT_EQ(printed(global(new FreeVariable(context, "f", context->intType))), "f (int) (free parameter)");
    EXPECT_EQ(printed(global(new GlobalVariable(context, "g", context->intType, 0, 0, nullptr))), "g (int) (global)");
    // A plain Variable has no note of its kind at the end, and a type that cannot be resolved is
    // printed by the name it was given.
    EXPECT_EQ(printed(global(new Variable(context, "v", "later", 0, 0))), "v (later)");
    auto* c = new Class(context, "C", nullptr);
    context->globalModule()->addSymbol(c);
    auto* field = new MemberVariable(context, "f", context->intType, 0, false, Variable::Attribute(0));
    c->addSymbol(field);
    // A member is printed with its class in front and without its type.
    EXPECT_EQ(printed(field), "C.f (member)");
}

// A node that takes a variable's address has its type's reference type; a
// node that reads it, the type.
TEST_F(VariableTest, NodesOfVariablesAndTheirTypes)
{
    const MachineRep* rep = IntRep::_rep;
    auto* s = global(new StackVariable(context, "s", context->intType, 0, 0));
    auto* g = global(new GlobalVariable(context, "x", context->intType, 0, 0, nullptr));
    auto* c = new Class(context, "C", nullptr);
    context->globalModule()->addSymbol(c);
    auto* field = new MemberVariable(context, "f", context->intType, 0, false, Variable::Attribute(0));
    c->addSymbol(field);
    auto* base = global(new Variable(context, "v", context->intType, 0, 0));

    // The symbol alone does not decide the type: s occurs twice with different node functions, and
    // the variable must tell reading from address-taking by that function. The nodes are not
    // evaluated, so the member nodes can announce one argument without having it set.
    const struct
    {
        Node* node;
        const Type* type;
        const char* printed;
    } cases[] = {
        {new Node(0, rep->dereferenceStack, s), context->intType, "int stack s"},
        {new Node(0, rep->referenceStack, s), intReference, "int& stack s"},
        {new Node(0, rep->dereferenceGlobal, g), context->intType, "int global x"},
        {new Node(0, rep->referenceGlobal, g), intReference, "int& global x"},
        {new Node(1, rep->dereferenceClassMember, field), context->intType, "int member f"},
        {new Node(1, PointerRep::_rep->referenceClassMember, field), intReference, "int& member f"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.printed);
        EXPECT_EQ(entry.node->type(), entry.type);
        EXPECT_EQ(printedUse(entry.node), entry.printed);
    }
    // A variable of no particular kind: the reference type when there is one.
    EXPECT_EQ((new Node(0, rep->dereferenceStack, base))->type(), intReference);
    auto* loose = new MemberVariable(context, "loose", context->intType, 0, false, Variable::Attribute(0));
    EXPECT_EQ((new Node(0, nullptr, loose))->type(), nullptr); // a member of no type
    // With no resolved type there is nothing to build on, so the node's type is null and asking
    // for it raises no error.
    auto* unresolved = global(new StackVariable(context, "u", "nothing", 0, 0));
    EXPECT_EQ((new Node(0, rep->dereferenceStack, unresolved))->type(), nullptr);
}

// Gives the two Function objects below something to point to. The test compares those objects and
// does not call them.
int referenceOf(const Node&, Thread&) { return 0; }

TEST_F(VariableTest, MembersReachedThroughFunctions)
{
    // The return type is given by name after DeclReturn, and DeclEnd has to close the list.
    auto* reference = new Function(context, "ref", nodeFunc<int>(referenceOf), 0, Function::DeclReturn, "int&",
                                   Function::DeclEnd);
    auto* extract = new Function(context, "get", nodeFunc<int>(referenceOf), 0, Function::DeclReturn, "int",
                                 Function::DeclEnd);
    // Attribute 1 makes the member hidden. The number before the attributes is what address()
    // returns, as the second member shows with 3.
    auto* hidden = new FunctionMemberVariable(context, "h", context->intType, reference, extract, 2,
                                              Variable::Attribute(1));
    auto* shown = new FunctionMemberVariable(context, "s", "int", reference, extract, 3, Variable::Attribute(0));
    EXPECT_EQ(hidden->referenceFunction(), reference);
    EXPECT_EQ(hidden->extractFunction(), extract);
    EXPECT_TRUE(hidden->hidden());
    EXPECT_FALSE(shown->hidden());
    EXPECT_EQ(shown->address(), 3);
    // Null from both getters is how a member without access functions is told from one that has
    // them.
    auto* plain = new MemberVariable(context, "p", context->intType, 0, false, Variable::Attribute(0));
    EXPECT_EQ(plain->referenceFunction(), nullptr);
    EXPECT_EQ(plain->extractFunction(), nullptr);
}

} // namespace
