/*
 * Builds four script classes from native code and supplies the functions that their constructors,
 * print and methods run. Each load() passes a constructor, a field list and a method list to
 * declare(), which turns them into symbols in the class's scope, the global scope and the class
 * itself. The run-time functions reach fields by index, so those indexes must agree with the order
 * in which fields are declared, inherited ones first. A class needs its scope before load() runs,
 * because declare() builds the type names from the scope's qualified name.
 */
#include "TestClasses.h"

#include "compiler/QzLangContext.h"
#include "core/ClassInstance.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "types/DynamicArray.h"
#include "types/StringType.h"

#include <string>

namespace Qz {

namespace {

using F = Function;
using String = StringType::String;

// Every class keeps base_class's fields first: next, then name.
constexpr size_t nameField = 1;

// Evaluates argument 0 and throws on nil, so callers can use the result untested. Call it once per
// node call: a second call would evaluate the argument again.
ClassInstance* objectArg(const Node& node, Thread& thread)
{
    auto* object = static_cast<ClassInstance*>(node.arg(0)->evalAs<void*>(thread));
    if (!object) throw NilArgumentException(thread, nullptr);
    return object;
}

// A new object of the call's class named by the string argument.
ClassInstance* namedObject(const Node& node, Thread& thread)
{
    auto* name = static_cast<String*>(node.arg(0)->evalAs<void*>(thread));
    if (!name) throw NilArgumentException(nullptr);
    // The name has been evaluated and checked by now, so a nil name allocates nothing. Taking the
    // class from the call's type lets one native constructor serve several script classes.
    ClassInstance* object = ClassInstance::allocate(static_cast<const Class*>(node.type()));
    *static_cast<String**>(object->field(nameField)) = name;
    return object;
}

void* construct(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return namedObject(node, thread);
}

void* constructWithChildren(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    ClassInstance* object = namedObject(node, thread);
    const auto* type = static_cast<const Class*>(node.type());
    // Field 3 is children: next and name of base_class are 0 and 1, and parent is 2. Adding a
    // field before it would shift this index here and in the store below.
    const auto* children = static_cast<const Class*>(type->fieldType(3));
    *static_cast<Object**>(object->field(3)) = children->newObject();
    return object;
}

void print(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    ClassInstance* object = objectArg(node, thread);
    // Uses the object's own type rather than the declared one, so a derived object passed as a
    // base_class prints as what it is.
    object->type->outputValue(thread.process->context->outputStream(), Value::holding(static_cast<void*>(object)),
                              false);
}

// The object's name and "->", when it has one, then the method's own text.
template <const char* text>
void* method(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* name = *static_cast<String* const*>(objectArg(node, thread)->field(nameField));
    // An object named "x" answers "x->a_class.foo" in method<aFoo>; with a nil name the answer is
    // just "a_class.foo".
    const std::string answer = (name ? std::string(name->text) + "->" : std::string()) + text;
    return StringType::of(thread)->allocate(answer);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char baseFoo[] = "base_class.foo";
constexpr char aFoo[] = "a_class.foo";
constexpr char aBar[] = "a_class.bar";
constexpr char bFoo[] = "b_class.foo";
constexpr char bBar[] = "b_class.bar";
constexpr char cBar[] = "c_class.bar";
constexpr char cBaz[] = "c_class.baz";

} // namespace

BaseType::BaseType(Context* context, const char* name, Class* base) : Class(context, name, base) {}

BaseType::~BaseType() = default;

void BaseType::declare(NodeFunc constructor, std::initializer_list<Field> fields, std::initializer_list<Method> methods,
                       bool identity)
{
    Context* c = context();
    Symbol* scope = this->scope();
    // For base_class in the module "test" this gives "test.base_class", and "test.base_class&" for
    // the reference.
    const std::string qualified = scope->fullyQualifiedName().str() + "." + name().str();
    const std::string reference = qualified + "&";
    const char* q = qualified.c_str();
    const char* r = reference.c_str();

    // Added first because the declarations below refer to the reference type by its name.
    scope->addSymbol(new ReferenceType(c, (name().str() + "&").c_str(), this));
    // The constructor and the cast from a reference share the class's name and are told apart by
    // their argument, a string or a reference.
    scope->addSymbol(new F(c, name().c_str(), constructor, 0, F::DeclReturn, q, F::DeclArgs, "string", F::DeclEnd));
    scope->addSymbol(new F(c, name().c_str(), nodeFunc(BaseFunctions::dereference), 0x68, F::DeclReturn, q, F::DeclArgs,
                           r, F::DeclEnd));

    Symbol* global = globalScope();
    global->addSymbol(new F(c, "print", nodeFunc(print), 0, F::DeclReturn, "void", F::DeclArgs, q, F::DeclEnd));
    global->addSymbol(
        new F(c, "=", nodeFunc(BaseFunctions::assign), 3, F::DeclReturn, r, F::DeclArgs, r, q, F::DeclEnd));
    // Of the classes here only base_class asks for this, so the one "==" declared takes two
    // base_class objects.
    if (identity)
        global->addSymbol(
            new F(c, "==", nodeFunc(BaseFunctions::eq), 0x65, F::DeclReturn, "bool", F::DeclArgs, q, q, F::DeclEnd));

    // The order of the list fixes the field indexes, which continue after the inherited fields:
    // a_class's value is field 2.
    for (const Field& field : fields)
    {
        // A null type makes the field refer to the class itself, as next in base_class and parent
        // in c_class do.
        const std::string type = field.type ? std::string(field.type) : qualified;
        addSymbol(new MemberVariable(c, field.name, type.c_str(), 0, false, MemberVariable::Attribute(3)));
    }
    for (const Method& m : methods)
        addSymbol(new MemberFunction(c, m.name, m.func, 0, F::DeclReturn, "string", F::DeclArgs, q, F::DeclEnd));
}

void BaseType::load()
{
    declare(nodeFunc(construct), {{"next", nullptr}, {"name", "string"}}, {{"foo", nodeFunc(method<baseFoo>)}}, true);
}

AClassType::AClassType(Context* context, Class* base) : BaseType(context, "a_class", base) {}
AClassType::~AClassType() = default;
void AClassType::load()
{
    // foo repeats the name and shape of base_class's method, while bar is new in this class.
    declare(nodeFunc(construct), {{"value", "int"}},
            {{"foo", nodeFunc(method<aFoo>)}, {"bar", nodeFunc(method<aBar>)}});
}

BClassType::BClassType(Context* context, Class* base) : BaseType(context, "b_class", base) {}
BClassType::~BClassType() = default;
void BClassType::load()
{
    declare(nodeFunc(construct), {{"value", "float"}, {"ch", "char"}},
            {{"foo", nodeFunc(method<bFoo>)}, {"bar", nodeFunc(method<bBar>)}});
}

CClassType::CClassType(Context* context, Class* base) : BaseType(context, "c_class", base) {}
CClassType::~CClassType() = default;
void CClassType::load()
{
    auto* c = static_cast<QzLangContext*>(context());
    // Asked for before declare() because the children field names this array type in its
    // declaration.
    c->arrayType(this, 1, uint64_t(0));
    // Field keeps a bare pointer to this text, so the string has to live until declare() returns.
    const std::string children = scope()->fullyQualifiedName().str() + "." + name().str() + "[]";
    // There is no foo in the list, so a c_class object has the one from base_class.
    declare(nodeFunc(constructWithChildren), {{"parent", nullptr}, {"children", children.c_str()}},
            {{"bar", nodeFunc(method<cBar>)}, {"baz", nodeFunc(method<cBaz>)}});
}

} // namespace Qz
