// The module "test": its native classes built, inherited and dispatched from
// native calls, and its interfaces' default methods.

#include "LoadedModule.h"
#include "ScriptedModules.h"

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "types/DynamicArray.h"

#include <gtest/gtest.h>

#include <sstream>

namespace QzTest {

namespace {

// Builds objects of the test module's native classes, calls their methods and compares the text
// they answer. A call is put together as nodes first: made() gives a constructing call, callOf()
// takes it as the argument of a method call, and run() evaluates the whole into a value or an
// error. Other tests look at field layout, identity, interface defaults and nil arguments. Printed
// text goes to a string stream of the fixture, where it can be read back.
class TestModuleTest : public LoadedModule
{
  protected:
    // The stream is a member, so it already exists when the constructor body hands it to the
    // context.
    TestModuleTest() : LoadedModule("test") { context->setOutput(printed); }

    // Returns the general symbol; tests that need class or type facts cast it down with
    // dynamic_cast.
    const Symbol* member(const char* name) { return module->findSymbol(context->lookupName(name)); }
    // A new object of the class, named `name`.
    Node* made(const char* className, Node* name) { return callOf(module, className, {name}); }
    // Constructs the object and calls the method in one run, since the constructing call is itself
    // the method's argument.
    std::string methodText(const char* className, const char* method, const char* name)
    {
        return text(run(callOf(member(className), method, {made(className, string(name))})));
    }

    std::ostringstream printed;
};

TEST_F(TestModuleTest, MethodsAnswerWithTheObjectsNameAndTheirOwn)
{
    ASSERT_NE(module, nullptr);
    // An answer is the object's name, an arrow, then class and method. An empty name is allowed
    // and leaves "->a_class.foo".
    const struct
    {
        const char* className;
        const char* method;
        const char* name;
        const char* answer;
    } cases[] = {
        {"base_class", "foo", "x", "x->base_class.foo"}, {"a_class", "foo", "x", "x->a_class.foo"},
        {"a_class", "foo", "", "->a_class.foo"},         {"a_class", "bar", "y", "y->a_class.bar"},
        {"b_class", "foo", "z", "z->b_class.foo"},       {"b_class", "bar", "z", "z->b_class.bar"},
        {"c_class", "bar", "p", "p->c_class.bar"},       {"c_class", "baz", "p", "p->c_class.baz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(methodText(c.className, c.method, c.name), c.answer) << c.className << "." << c.method;
}

TEST_F(TestModuleTest, DerivedClassesKeepTheBaseFieldsFirst)
{
    const auto* base = dynamic_cast<const Class*>(member("base_class"));
    const auto* c = dynamic_cast<const Class*>(member("c_class"));
    ASSERT_TRUE(base && c);
    // Called for its effect, so it has to come before the fields and their types are read below.
    c->objectSize(); // lays the fields out
    EXPECT_TRUE(c->isA(base));
    // The place in this list is the field index used below: next is 0, name 1, parent 2 and
    // children 3.
    const std::vector<const char*> cFields = {"next", "name", "parent", "children"};
    ASSERT_EQ(c->memberVariables().size(), cFields.size());
    for (size_t k = 0; k < cFields.size(); ++k)
        EXPECT_EQ(c->memberVariables()[k]->name().str(), cFields[k]);
    // The new field parent has the derived class as its type, while the inherited next keeps the
    // base class.
    EXPECT_EQ(c->fieldType(2), c);
    EXPECT_EQ(c->fieldType(0), base);

    // A new c_class has no children yet, in an array of its own kind.
    const Outcome made = run(this->made("c_class", string("p")));
    ASSERT_EQ(made.error, "");
    auto* object = static_cast<ClassInstance*>(made.value._Pointer);
    // field(3) gives the address of the slot, which holds the array's pointer. A new object must
    // have a real array of length 0 there, not a null pointer.
    const auto* children = *static_cast<DynamicArray* const*>(object->field(3));
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->length(), 0u);
    EXPECT_EQ(children->type, c->fieldType(3));
}

TEST_F(TestModuleTest, EqualityIsIdentity)
{
    Node* one = made("base_class", string("x"));
    const Outcome object = run(one);
    ASSERT_EQ(object.error, "");
    const Type* base = dynamic_cast<const Type*>(member("base_class"));
    // Wraps the finished object in a node, so both operands of == below are one and the same
    // object.
    Node* same = builder.object(base, object.value._Pointer);
    Symbol* global = context->globalModule();
    EXPECT_TRUE(run(callOf(global, "==", {same, same})).value._bool);
    // The second object has the same name "x" but is newly built, so equal contents do not make
    // two objects equal.
    EXPECT_FALSE(run(callOf(global, "==", {same, made("base_class", string("x"))})).value._bool);
}

TEST_F(TestModuleTest, InterfaceDefaultsAnswerForAnyObject)
{
    const auto* bar = dynamic_cast<const Type*>(member("bar_interface"));
    ASSERT_NE(bar, nullptr);
    // Any object, as the interface's value.
    Node* anything = builder.object(bar, run(made("a_class", string("x"))).value._Pointer);
    // The method is looked up on the interface, so its default answers even though the object is
    // an a_class, whose own foo would give "x->a_class.foo".
    EXPECT_EQ(text(run(callOf(bar, "bar", {anything}))), "bar_interface.bar (default implementation)");
    EXPECT_EQ(text(run(callOf(bar, "foo", {anything}))), "bar_interface.foo (default implementation)");
}

TEST_F(TestModuleTest, NilNamesAndObjectsRaise)
{
    for (const char* className : {"base_class", "a_class", "b_class", "c_class"})
        EXPECT_EQ(run(made(className, nilString())).error, "nil argument to function") << className;
    const Type* a = dynamic_cast<const Type*>(member("a_class"));
    // A null pointer typed as a_class reaches the method as its object, and the call must raise
    // instead of running on it.
    EXPECT_EQ(run(callOf(member("a_class"), "foo", {builder.object(a, nullptr)})).error, "nil argument to function");
}

TEST_F(TestModuleTest, PrintWritesTheObjectsValue)
{
    EXPECT_EQ(run(callOf(context->globalModule(), "print", {made("a_class", string("x"))})).error, "");
    // Looks just for the quoted name and for a closing brace as the last character, so the rest of
    // the layout may change but nothing may follow the brace.
    EXPECT_NE(printed.str().find("\"x\""), std::string::npos) << printed.str();
    EXPECT_EQ(printed.str().back(), '}');
}

TEST(TestModuleScriptTest, ScriptsCallMethodsOfTheModulesClasses)
{
    ScriptedModules scripts;
    EXPECT_EQ(scripts.text("require test; test.a_class(\"x\").foo();"), "x->a_class.foo");
    // Works without a second require because the module loaded by the first script stays known to
    // the same ScriptedModules object.
    EXPECT_EQ(scripts.text("test.a_class(\"\").foo();"), "->a_class.foo");
}

} // namespace

} // namespace QzTest
