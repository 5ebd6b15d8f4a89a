// Signatures, their interning, function types and function objects.
#include "LanguageFixture.h"
#include <ZolTest/MessageOf.h>

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/FunctionType.h"
#include "core/ReferenceType.h"
#include "core/Signature.h"

#include <gc/gc_inline.h>
#include <gc/gc_mark.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace QzTest;
using ZolTest::messageOf;

namespace {

// Stands in as the body of the functions the tests declare. They are looked up, converted and
// printed but not called, so its result is not checked.
int seven(const Node&, Thread&) { return 7; }

// The test framework builds a new fixture for each test, so types, signatures and overloads added
// by one test are not there for the next. That matters because the tests reuse names such as "f"
// and compare interned objects by address.
class SignatureTest : public ::testing::Test
{
  protected:
    SignatureTest()
    {
        floatType = context->floatType;
        builder.installStandardFunctions();
        // Made last, once the context has its standard functions.
        process = new Process(context);
    }
    ~SignatureTest() override
    {
        // The process was built on the context, so it has to go first.
        delete process;
        delete context;
    }

    // Declares a global function from type names. The names are not looked up here: an unknown or
    // ambiguous one shows only when the signature or a type is asked for, which the test of
    // ambiguous names relies on. Calling it twice with one name adds an overload.
    Function* declare(const char* name, const char* result, std::vector<const char*> args, unsigned attributes = 0)
    {
        Function::DeclStringList names(args.begin(), args.end());
        auto* f = new Function(context, name, nodeFunc<int>(seven), attributes, Function::DeclReturn, result,
                               Function::DeclArgList, &names, Function::DeclEnd);
        context->globalModule()->addSymbol(f);
        return f;
    }

    // Runs a tree on an application thread; the exception's message when it raises one.
    std::string run(Node* root, Value* result = nullptr)
    {
        Thread* thread = process->newApplicationThread();
        thread->run(root, true);
        // The flag, the value and the message are all taken before the thread is released, since
        // the thread may be used again after that.
        const bool raised = thread->uncaughtException;
        // Filled in whether or not the tree raised, so after an exception it holds the exception
        // object. Callers check for an empty message before using it.
        if (result) *result = thread->returnValue;
        // The cast means something only when an exception was raised; otherwise the pointer is an
        // ordinary result, and the test of raised below keeps it from being read as an exception.
        auto* exception = static_cast<ExceptionObject*>(thread->returnValue._Pointer);
        const std::string message = raised && exception ? exception->message.c_str() : "";
        process->releaseApplicationThread(thread);
        return message;
    }

    // The global function of that name whose argument `index` has the type.
    const Function* declaredFor(const char* name, const Type* type, int index)
    {
        // Walks the overload chain of the name. Types and functions can share a name and so a
        // chain, as a function type does with its conversions, so anything that is not a function
        // is passed over.
        for (const Symbol* s = context->globalModule()->findSymbol(context->internName(name)); s; s = s->nextOverload())
            if (const auto* f = dynamic_cast<const Function*>(s); f && f->argType(index) == type) return f;
        return nullptr;
    }

    Node* constantObject(const Type* type, Object* object) { return builder.object(type, object); }

    // Members are initialised in the order they are declared, so the context must stay above the
    // builder that takes it.
    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    const Type* floatType;
    Process* process;
};

TEST_F(SignatureTest, EqualSignaturesAreOneObjectWithOneFunctionType)
{
    Function* a = declare("a", "int", {"int", "float"});
    Function* b = declare("b", "int", {"int", "float"});
    // Same types as the others in another order, which must give another signature and another
    // function type.
    Function* c = declare("c", "int", {"float", "int"});
    ASSERT_NE(a->signature(), nullptr);
    EXPECT_EQ(a->signature(), b->signature());
    EXPECT_NE(a->signature(), c->signature());
    const FunctionType* type = a->type();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(b->type(), type);
    EXPECT_NE(c->type(), type);
    EXPECT_EQ(type->name().str(), "(int;int,float)");
    EXPECT_EQ(type->signature(), a->signature());
    EXPECT_EQ(context->functionType("(int;int,float)"), type);
    // Spaces in the text do not matter: the lookup finds the existing type and does not make a
    // second one under another spelling.
    EXPECT_EQ(context->functionType(" ( int ; int , float ) "), type);
    // The type is found by its name in the global module.
    EXPECT_EQ(context->globalModule()->findSymbolByQualifiedName(type->name(), false), type);
}

TEST_F(SignatureTest, FunctionTypeNames)
{
    // The first entry of a signature is the return type and the arguments follow, so a single void
    // entry reads "(void;)".
    Signature noArguments;
    noArguments.push_back(context->voidType);
    EXPECT_EQ(noArguments.functionTypeName(), "(void;)");

    Signature two;
    two.push_back(context->intType);
    two.push_back(context->intType);
    two.push_back(floatType);
    EXPECT_EQ(two.functionTypeName(), "(int;int,float)");

    Signature names;
    names.push_back(context->internName("int"));
    // While a signature holds names it has no type name to offer and returns this placeholder.
    // Resolving replaces the names by types in the same object, after which the real name appears.
    EXPECT_EQ(names.functionTypeName(), "$noname$");
    names.resolve(context);
    EXPECT_TRUE(names.isResolved());
    EXPECT_EQ(names.functionTypeName(), "(int;)");

    // A return entry without a name does not resolve.
    Signature noReturn;
    noReturn.push_back(context->internName(""));
    noReturn.resolve(context);
    EXPECT_FALSE(noReturn.isResolved());
}

// The first entry decides whether a signature holds types or names. A name cannot join types,
// since it would need a lookup, but a type can join names because it has a name to give.
TEST_F(SignatureTest, NamesAndTypesDoNotMix)
{
    Signature types;
    types.push_back(context->intType);
    EXPECT_TRUE(types.isResolved());
    EXPECT_EQ(messageOf<Exception>([&] { types.push_back(context->internName("int")); }),
              "inconsistant signature usage");

    Signature names;
    names.push_back(context->internName("float"));
    names.push_back(context->intType); // taken as its name
    EXPECT_FALSE(names.builtFromTypes());
    EXPECT_EQ(names.name(1).str(), "int");
    names.resolve(context);
    EXPECT_EQ(names.type(1), context->intType);

    EXPECT_EQ(messageOf<Exception>([&] { context->functionType("(int;neverInterned)"); }),
              "inconsistant signature usage");
}

TEST_F(SignatureTest, ANameOfTwoTypesIsAmbiguous)
{
    // Two separate types under one name; the list of symbols ends at the null pointer.
    context->globalModule()->addSymbols(new ObjectType(context, "twice"), new ObjectType(context, "twice"), nullptr);
    Function* f = declare("f", "twice", {});
    EXPECT_EQ(messageOf<Exception>([&] { f->returnType(); }), "ambiguous symbol name");
    Function* g = declare("g", "nowhere", {});
    EXPECT_EQ(g->returnType(), nullptr); // no type at all: unresolved, no exception
    auto* unresolved = new Signature;
    unresolved->push_back(context->internName("nowhere"));
    // The same unresolvable signature is treated in two ways: interning raises an exception, while
    // asking for its function type gives null. Callers of the latter have to check the result.
    EXPECT_EQ(messageOf<Exception>([&] { context->internSignature(unresolved); }), "unresolved signature");
    EXPECT_EQ(context->functionType(unresolved), nullptr);
}

TEST_F(SignatureTest, InterningEmptiesTheSecondCopy)
{
    // Types no other function of the context has.
    auto* first = new Signature;
    // A braced list in a range loop needs elements of one type, so the int type is first taken as
    // a plain const Type pointer like floatType.
    const Type* intType = context->intType;
    for (const Type* type : {floatType, floatType, intType, floatType})
        first->push_back(type);
    auto* second = new Signature;
    for (const char* name : {"float", "float", "int", "float"})
        second->push_back(context->internName(name));
    EXPECT_EQ(context->internSignature(first), first);
    // The second signature starts as names, is resolved, and turns out equal to the first, so the
    // first is returned. The caller must go on with the returned object, as the one passed in has
    // been emptied.
    EXPECT_EQ(context->internSignature(second), first);
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(second->builtFromTypes());
    // Interning the kept object again must not treat it as a copy of itself: it would be emptied,
    // and its four entries would be lost to every function sharing it.
    EXPECT_EQ(context->internSignature(first), first);
    EXPECT_EQ(first->size(), 4u);
}

TEST_F(SignatureTest, EveryContextHasTheEmptyFunctionType)
{
    // The type "(;)" has neither a return type nor arguments, which is not the same as "(void;)".
    // It exists before any function asks for it, and the disambiguation test below converts from
    // it.
    FunctionType* empty = context->emptyFunctionType();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->name().str(), "(;)");
    EXPECT_EQ(context->globalModule()->findSymbol(context->internName("(;)")), empty);
    EXPECT_EQ(context->functionType("(;)"), empty);
    ASSERT_NE(empty->referenceType(), nullptr);
    EXPECT_EQ(empty->referenceType()->name().str(), "(;)&");
    EXPECT_EQ(empty->referenceType()->dereferencedType(), empty);
}

// What a function type declares for itself when it is added.
TEST_F(SignatureTest, FunctionTypesDeclareTheirFunctions)
{
    FunctionType* type = context->functionType("(int;float)");
    ASSERT_NE(type, nullptr);
    const Symbol* global = context->globalModule();

    // The call operator lives in the scope of the type itself, whereas the assignment, print and
    // conversion functions checked further down are found in the global module.
    auto* call = dynamic_cast<Function*>(type->findSymbol(context->internName("()")));
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->isFunctionObjectCall());
    EXPECT_TRUE(call->perNodeFunc());
    EXPECT_EQ(call->baseAttributes(), 0x4860u); // the per-node bit is not reported
    EXPECT_EQ(call->returnType(), context->intType);
    // The function object is the first argument of its own call, so the arguments of the signature
    // start at index 1.
    EXPECT_EQ(call->argType(0), type);
    EXPECT_EQ(call->argType(1), floatType);
    // The activation function follows the return type: this type returns int, so the one of the
    // int representation is expected.
    EXPECT_EQ(call->func(nullptr), IntRep::_rep->dynamicActivation);

    const Type* reference = type->referenceType();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(global->findSymbol(context->internName("(int;float)&")), reference);
    EXPECT_TRUE(reference->isReferenceType());

    std::vector<std::string> declared;
    for (const Symbol* s = global->findSymbol(type->name()); s; s = s->nextOverload())
        if (const auto* f = dynamic_cast<const Function*>(s))
        {
            std::ostringstream out;
            f->output(out);
            declared.push_back(out.str());
        }
    // The chain: the type at its head, then the last added first.
    EXPECT_EQ(declared, (std::vector<std::string>{"(int;float) ((;); (int;float))",
                                                  "(int;float) ((int;float); (;))",
                                                  "(int;float) ((int;float); (int;float)&)"}))
        << ::testing::PrintToString(declared);
    EXPECT_NE(declaredFor("=", type, 1), nullptr);
    EXPECT_EQ(declaredFor("=", type, 1)->returnType(), reference);
    ASSERT_NE(declaredFor("print", type, 0), nullptr);
    EXPECT_EQ(declaredFor("print", type, 0)->returnType(), context->voidType);
}

// The objects are three words, two of them pointers, whatever the class's
// (empty) field list says.
TEST_F(SignatureTest, FunctionObjectsAreThreeScannedWords)
{
    FunctionType* type = context->functionType("(int;)");
    EXPECT_EQ(type->objectSize(), 3 * sizeof(void*));
    // A type with no fields could be taken for one without pointers and marked atomic, and the
    // collector would then not scan its objects and might free what they point to. Freezing a
    // second time must not bring that flag back.
    EXPECT_TRUE(type->frozen());
    EXPECT_FALSE(type->typeFlags() & Type::AtomicFlag);
    type->freeze();
    EXPECT_FALSE(type->typeFlags() & Type::AtomicFlag);

    Function* f = declare("f", "int", {});
    // Both ways of making an object have to give the same result: the type set, the two pointers
    // null and the memory scanned by the collector.
    for (Object* made : {type->newObject(), static_cast<Object*>(ClassInstance::allocate(type))})
    {
        auto* object = static_cast<FunctionObject*>(made);
        EXPECT_EQ(object->type, type);
        EXPECT_EQ(object->function, nullptr);
        EXPECT_EQ(object->sourceObject, nullptr);
        size_t bytes = 0;
        EXPECT_EQ(GC_get_kind_and_size(object, &bytes), GC_I_NORMAL); // scanned
        // At least, not exactly, since the collector rounds a request up to its own block sizes.
        EXPECT_GE(bytes, 3 * sizeof(void*));
    }

    // Copies carry the whole object, as a payload copied into other storage would.
    FunctionObject bound(f);
    EXPECT_EQ(bound.type, type);
    // Points at itself just to have a non-null address that the copy can be checked for.
    bound.sourceObject = &bound;
    void* copy[3] = {};
    // The words are the type, the function and the source object, in that order. A copy sized by
    // the empty field list would leave the last two null.
    type->copyInstance(&bound, copy);
    EXPECT_EQ(copy[1], f);
    EXPECT_EQ(copy[2], &bound);
    // The last two words start out non-null, so the checks show that construction clears them and
    // does not rely on zeroed memory.
    void* constructed[3] = {nullptr, f, f};
    type->constructInstance(constructed);
    EXPECT_EQ(constructed[0], type);
    EXPECT_EQ(constructed[1], nullptr);
    EXPECT_EQ(constructed[2], nullptr);

    Thread* thread = process->newApplicationThread();
    FunctionObject named(*thread, "(int;)");
    EXPECT_EQ(named.type, type);
    // "object" names a type, but not a function type, so building a function object from it must
    // raise.
    EXPECT_EQ(messageOf<Exception>([&] { FunctionObject wrong(*thread, "object"); }), "unable to resolve symbol");
}

// In match the receiver is the type wanted and the argument the type offered. Results may be more
// derived than wanted and arguments less derived, so swapping the two sides turns a match between
// Base and Derived into a mismatch. The number of arguments must agree exactly.
TEST_F(SignatureTest, FunctionTypeMatching)
{
    // The classes have to exist before the table is walked, because "(Base;)" and the like are
    // resolved by name.
    Class* base = builder.declareClass("Base", nullptr);
    Class* derived = builder.declareClass("Derived", base);
    const struct
    {
        const char* type;
        const char* other;
        bool match;
    } cases[] = {
        {"(float;int)", "(float;int)", true},
        {"(float;int)", "(float;int,int)", false},
        {"(;)", "(;)", true},
        {"(;)", "(void;)", false},
        {"(float;int)", "(int;int)", false},
        // A function returning a Derived serves where one returning a Base is wanted, not the reverse.
        {"(Base;)", "(Derived;)", true},
        {"(Derived;)", "(Base;)", false},
        // A function taking any Base serves where one taking a Derived is wanted, not the reverse.
        {"(void;Derived)", "(void;Base)", true},
        {"(void;Base)", "(void;Derived)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " against " + c.other);
        FunctionType* type = context->functionType(c.type);
        FunctionType* other = context->functionType(c.other);
        ASSERT_NE(type, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(type->match(other), c.match);
    }
    // Other types by the base rule: only nil.
    FunctionType* any = context->functionType("(int;)");
    EXPECT_FALSE(any->match(context->intType));
    EXPECT_FALSE(any->match(base));
    EXPECT_TRUE(any->match(context->nilType));
    (void)derived;
}

// A function object made from an overloaded name may carry the wrong overload. Converting it to a
// target type looks among the overloads of the function it holds: here it holds f of int, the
// target is "(int;float)", and the result holds f of float.
TEST_F(SignatureTest, DisambiguationPicksTheOverloadOfTheTargetType)
{
    Function* intOfInt = declare("f", "int", {"int"});
    Function* intOfFloat = declare("f", "int", {"float"});
    FunctionType* target = context->functionType("(int;float)");
    FunctionType* empty = context->emptyFunctionType();

    // The conversion declared by the target type from "(;)".
    const Function* conversion = declaredFor(target->name().c_str(), empty, 0);
    ASSERT_NE(conversion, nullptr);
    auto convert = [&](Object* object) {
        // The node is built by hand with the conversion's own function, so no overload resolution
        // takes part and the object passed need not be of type "(;)".
        Node* node = new Node(1, conversion->func(nullptr), conversion);
        node->setArg(constantObject(empty, object), 0);
        return node;
    };

    Value result;
    EXPECT_EQ(run(convert(FunctionObject::allocate(intOfInt->type(), intOfInt)), &result), "");
    auto* chosen = static_cast<FunctionObject*>(result._Pointer);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->function, intOfFloat);
    EXPECT_EQ(chosen->type, target);

    // A nil object has no function whose overloads could be searched, so the conversion raises and
    // does not pass nil on.
    EXPECT_EQ(run(convert(nullptr)), "nil argument to function");

    // A lambda is its own only overload.
    auto* lambda = new Function(context, "__lambda1", nodeFunc<int>(seven), Function::AttrLambda,
                                Function::DeclReturn, "int", Function::DeclEnd);
    context->globalModule()->addSymbol(lambda);
    EXPECT_EQ(run(convert(FunctionObject::allocate(lambda->type(), lambda))), "bad dynamic cast");

    // A lambda of the target type is kept as it is.
    auto* fitting = new Function(context, "__lambda2", nodeFunc<int>(seven), Function::AttrLambda,
                                 Function::DeclReturn, "int", Function::DeclArgs, "float", Function::DeclEnd);
    context->globalModule()->addSymbol(fitting);
    FunctionObject* same = FunctionObject::allocate(fitting->type(), fitting);
    EXPECT_EQ(run(convert(same), &result), "");
    // The same address, not merely an equal object, so whatever the original carries is kept.
    EXPECT_EQ(result._Pointer, same);
}

TEST_F(SignatureTest, PrintingFunctionObjects)
{
    Function* f = declare("f", "int", {"int"});
    const FunctionType* type = f->type();
    std::ostringstream out;
    // The context writes to this stream from here on, so it has to be set before the nodes run.
    context->setOutput(out);
    const Function* print = declaredFor("print", type, 0);
    ASSERT_NE(print, nullptr);
    auto printNode = [&](Object* object) {
        Node* node = new Node(1, print->func(nullptr), print);
        node->setArg(constantObject(type, object), 0);
        return node;
    };
    EXPECT_EQ(run(printNode(FunctionObject::allocate(type, f))), "");
    EXPECT_EQ(run(printNode(nullptr)), "");
    EXPECT_EQ(run(printNode(type->newObject())), "");
    // The three outputs run together: "f" for an object with a function, "nil" and a line break
    // for a null object, and the name of the type for an object that holds no function.
    EXPECT_EQ(out.str(), "fnil\n(int;int)");

    // An object seen before in one printing pass.
    Value value;
    value._Pointer = FunctionObject::allocate(type, f);
    // Remembers the objects printed so far. Both calls below share it, so the second meets the
    // object again and writes the marker, which is what ends the printing of objects that refer to
    // themselves.
    Type::ValueOutputState state(out, false);
    out.str("");
    type->outputValueRecursive(out, &value, state);
    type->outputValueRecursive(out, &value, state);
    EXPECT_EQ(out.str(), "f...ad infinitum...");
}

TEST_F(SignatureTest, ReferencesToFunctionObjects)
{
    Function* f = declare("f", "int", {});
    const FunctionType* type = f->type();
    // A global of the function type, assigned and read through the declared functions.
    process->globals.resize(1);
    // The variable refers to slot 0 of the process's globals, which the resize above must have
    // created before a node takes its address.
    auto* variable = new GlobalVariable(context, "g", type, 0, 0, nullptr);
    context->globalModule()->addSymbol(variable);
    const Function* assign = declaredFor("=", type, 1);
    ASSERT_NE(assign, nullptr);
    FunctionObject* object = FunctionObject::allocate(type, f);
    Node* store = new Node(2, assign->func(nullptr), assign);
    store->setArg(new Node(0, PointerRep::_rep->referenceGlobal, variable), 0);
    store->setArg(constantObject(type, object), 1);
    Value result;
    EXPECT_EQ(run(store, &result), "");
    // An assignment gives back a reference, that is the address of the slot, and not the object
    // stored. The slot itself is checked next.
    EXPECT_EQ(result._Pointer, &process->globals[0]);
    EXPECT_EQ(process->globals[0]._Pointer, object);

    // Reading through a reference is also a conversion named after the function type, this time
    // the one whose argument is the reference type.
    const Function* dereference = declaredFor(type->name().c_str(), type->referenceType(), 0);
    ASSERT_NE(dereference, nullptr);
    Node* load = new Node(1, dereference->func(nullptr), dereference);
    load->setArg(new Node(0, PointerRep::_rep->referenceGlobal, variable), 0);
    EXPECT_EQ(run(load, &result), "");
    EXPECT_EQ(result._Pointer, object);

    std::ostringstream out;
    Value address;
    // The value of a reference is the address of the slot, so printing has to follow two pointers,
    // to the slot and then to the object, before it reaches the name "f".
    address._Pointer = &process->globals[0];
    type->referenceType()->outputValue(out, address, false);
    EXPECT_EQ(out.str(), "f");
}

} // namespace
