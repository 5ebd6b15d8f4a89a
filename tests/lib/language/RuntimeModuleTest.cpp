// The runtime module and its submodule gc, called as call nodes on both
// thread kinds: names and symbol handles, the symbol dump, machine and stack
// facts, varying sizes, reflection over classes and unions, and the
// collector's switches, policies and call-on-collect.

#include "ThreadRunTest.h"

#include "core/ClassInstance.h"
#include "core/FunctionType.h"
#include "core/ListType.h"
#include "core/SymbolTable.h"
#include "core/TupleType.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/GarbageCollector.h"
#include "modules/RuntimeModule.h"
#include "modules/SymbolType.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Runs functions of the runtime module and its gc submodule from hand-built call nodes and
// compares the results with the symbols, types and collector state seen from C++. Functions are
// picked by name and exact argument types, and the base class runs the nodes and returns a value,
// text or error. Some state outlives a run: the collector's enabled state, its allocation policy
// and the registry of functions called on collection. Tests that change the first two therefore
// restore them, and the fixture's destructor empties the registry. This counter is shared as well,
// so it is set to zero just before the collections whose callbacks are counted.
int s_ticks = 0;
// Serves as the body of a native function registered for collections, so that its calls can be
// counted from C++.
void tick(const Node&, Thread&) { ++s_ticks; }

class RuntimeModuleTest : public ThreadRunTest
{
  protected:
    // gc is looked up inside runtime, so runtime must be initialised first. The order of the
    // member declarations decides that, not the order of this list.
    RuntimeModuleTest()
        : runtime(static_cast<Module*>(context->globalModule()->findSymbol(context->lookupName("runtime")))),
          gc(static_cast<Module*>(runtime->findSymbol(context->lookupName("gc"))))
    {
    }
    ~RuntimeModuleTest() override
    {
        // The registry outlives contexts; nothing of this one may stay in it.
        RuntimeModule::onCollectFunctions.clear();
        RuntimeModule::onCollectThreads.clear();
    }

    // Gives null both when nothing has that name and when the symbol found is not a type.
    const Type* type(const char* qualified) const
    {
        return dynamic_cast<const Type*>(
            context->globalModule()->findSymbolByQualifiedName(context->internName(qualified), false));
    }
    // The call of the function of that name in the module whose argument
    // types are exactly these.
    Node* call(const Symbol* module, const char* name, std::vector<const Type*> types,
               std::initializer_list<Node*> args = {})
    {
        const Function* f = TreeBuilder::overload(module, name, types);
        EXPECT_NE(f, nullptr) << name;
        return builder.call(f, args);
    }
    // A null text becomes a nil string object, which the tests of nil arguments use.
    Node* str(const char* text) { return builder.object(s, text ? s->allocate(text) : nullptr); }
    // The value of a handle is the address of the symbol itself, so results can be compared with
    // symbol pointers directly. The cast only drops const for the builder.
    Node* handle(const Type* handleType, const void* symbol)
    {
        return builder.object(handleType, const_cast<void*>(symbol));
    }
    Node* internName(const char* text) { return call(runtime, "intern_name", {s}, {str(text)}); }
    // Takes a node, not a text: the name is computed by the inner call each time the tree runs.
    Node* symbolFromName(Node* name) { return call(runtime, "symbol_from_name", {nameType}, {name}); }
    void* pointer(Node* root) { return result(root)._Pointer; }

    // The values of a list, as pointer-sized words.
    static std::vector<void*> words(void* list)
    {
        // Fits only lists whose elements are pointers, as it copies one pointer's bytes from each
        // cell. A nil list is a null cell, so the loop does not start and the result is empty.
        std::vector<void*> out;
        for (auto* cell = static_cast<ClassInstance*>(list); cell; cell = ListType::nextOf(cell))
        {
            void* word;
            std::memcpy(&word, ListType::valueOf(cell), sizeof word);
            out.push_back(word);
        }
        return out;
    }

    Module* runtime;
    Module* gc;
    const StringType* s = context->stringType;
    const Type* i = context->intType;
    // These initialisers call type(), which needs only the context of the base class, already
    // built by then.
    const Type* nameType = type("runtime.name");
    const Type* symbolType = type("runtime.symbol");
    const Type* typeSymbolType = type("runtime.type_symbol");
};

TEST_F(RuntimeModuleTest, NamesLeadToSymbolsAndBack)
{
    Symbol* eval = runtime->findSymbol(context->lookupName("eval"));
    ASSERT_NE(eval, nullptr);
    EXPECT_EQ(pointer(symbolFromName(internName("runtime.eval"))), eval);
    EXPECT_EQ(text(call(runtime, "symbol_fully_qualified_name", {symbolType},
                        {symbolFromName(internName("runtime.eval"))})),
              "runtime.eval");
    // A qualified name can lead through a type as well as through a module.
    EXPECT_EQ(text(call(runtime, "symbol_fully_qualified_name", {symbolType},
                        {symbolFromName(internName("string.size"))})),
              "string.size");
    EXPECT_EQ(text(call(runtime, "symbol_name", {symbolType}, {symbolFromName(internName("runtime.gc"))})), "gc");
    EXPECT_EQ(pointer(symbolFromName(internName(""))), context->globalModule());
    // An unknown name gives a nil handle, not an error.
    EXPECT_EQ(pointer(symbolFromName(internName("no.such.symbol"))), nullptr);

    // A text never interned: lookup gives nil and leaves the pool as it was.
    const char* fresh = "never-interned-before-this-test";
    // This lookup has to come before the text is interned below, because interning adds it to the
    // pool and the same lookup then succeeds.
    EXPECT_EQ(pointer(call(runtime, "lookup_name", {s}, {str(fresh)})), nullptr);
    EXPECT_TRUE(context->lookupName(fresh).isNull());
    void* interned = pointer(internName(fresh));
    EXPECT_NE(interned, nullptr);
    // Once interned, a text has one address, so the lookup returns the very pointer that interning
    // gave.
    EXPECT_EQ(pointer(call(runtime, "lookup_name", {s}, {str(fresh)})), interned);
    EXPECT_EQ(text(builder.callOf("string", {nameType}, {builder.object(nameType, interned)})), fresh);

    const std::string nil = "nil argument to function";
    EXPECT_EQ(error(internName(nullptr)), nil);
    EXPECT_EQ(error(call(runtime, "lookup_name", {s}, {str(nullptr)})), nil);
    EXPECT_EQ(error(call(runtime, "load_module", {s}, {str(nullptr)})), nil);
    EXPECT_EQ(error(call(runtime, "symbol_name", {symbolType}, {handle(symbolType, nullptr)})), nil);

    // A new function object on each run.
    for (const Outcome& o : onBothThreads(call(runtime, "lookup_function", {nameType}, {internName("runtime.build_os")})))
    {
        const auto* found = static_cast<const FunctionObject*>(o.whole._Pointer);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->function->fullyQualifiedName().str(), "runtime.build_os");
    }
    // The name exists but belongs to a module, so no function object is made and the result is
    // nil.
    EXPECT_EQ(pointer(call(runtime, "lookup_function", {nameType}, {internName("runtime.gc")})), nullptr);
}

TEST_F(RuntimeModuleTest, HandlesPrintTheirSymbol)
{
    Symbol* eval = runtime->findSymbol(context->lookupName("eval"));
    std::ostringstream out;
    symbolType->outputValue(out, Value::holding(static_cast<void*>(eval)), false);
    std::ostringstream address;
    // The address differs from run to run, so the expected ending is formatted from the pointer
    // itself.
    address << "0x" << std::hex << reinterpret_cast<uintptr_t>(eval) << ">";
    EXPECT_EQ(out.str(), "<#runtime.symbol runtime.eval " + address.str());
    std::ostringstream nil;
    symbolType->outputValue(nil, Value::holding(static_cast<void*>(nullptr)), false);
    EXPECT_EQ(nil.str(), "<#runtime.symbol nil>");
    std::ostringstream typeHandle;
    typeSymbolType->outputValue(typeHandle, Value::holding(static_cast<void*>(nullptr)), false);
    EXPECT_EQ(typeHandle.str(), "<#runtime.type_symbol nil>");
    std::ostringstream name;
    // The three characters a"b are printed between quotes with the inner quote escaped, as a
    // string literal would be.
    nameType->outputValue(name, Value::holding(const_cast<void*>(context->internName("a\"b").pointer())), false);
    EXPECT_EQ(name.str(), "\"a\\\"b\"");

    // The context keeps its own pointers to these two types; they must be the same objects that a
    // lookup by name finds.
    EXPECT_EQ(context->symbolHandleType, symbolType);
    EXPECT_EQ(context->typeSymbolHandleType, typeSymbolType);
    // The result is a bool, so only the lowest bit of the value is compared.
    EXPECT_EQ(value(builder.callOf("==", {symbolType, symbolType},
                                   {handle(symbolType, nullptr), handle(symbolType, nullptr)})) & 1,
              1);
    EXPECT_EQ(value(builder.callOf("!=", {symbolType, symbolType},
                                   {handle(symbolType, eval), handle(symbolType, nullptr)})) & 1,
              1);
}

TEST_F(RuntimeModuleTest, DumpSymbols)
{
    const Type* b = context->boolType;
    auto dump = [&](const char* name, bool primaryOnly) {
        return call(runtime, "dump_symbols", {s, b}, {str(name), builder.boolean(primaryOnly)});
    };
    EXPECT_EQ(error(dump("no.such", false)), "no symbol with qualified name no.such exists");
    // A nil name stands for the whole symbol table: functions of the nested gc module and the
    // string type both appear.
    const std::string whole = text(dump(nullptr, false));
    EXPECT_EQ(whole, text(dump("", false)));
    EXPECT_NE(whole.find("perform_collection"), std::string::npos);
    EXPECT_NE(whole.find("string"), std::string::npos);
    const std::string gcOnly = text(dump("runtime.gc", false));
    // Matching at position 0 only, this checks that the dump begins with an address. The text
    // shown on failure is cut to 200 characters.
    EXPECT_EQ(gcOnly.rfind("0x", 0), 0u) << gcOnly.substr(0, 200);
    EXPECT_NE(gcOnly.find("perform_collection"), std::string::npos);
    // A child's line follows its bucket number and its one space of depth.
    EXPECT_NE(gcOnly.find(": 0x"), std::string::npos) << gcOnly.substr(0, 400);
    // No symbol here carries the primary flag: nothing is written.
    EXPECT_EQ(text(dump("runtime.gc", true)), "");
}

TEST_F(RuntimeModuleTest, MachineTypesAreTheRepresentations)
{
    // The list is compared as printed text, so the order of the entries counts as much as their
    // contents.
    const std::string expected = "[(\"void\", \"v\", 0, 1, 0, 0), (\"float\", \"f\", 4, 1, 4, 4), "
                                 "(\"double\", \"F\", 8, 1, 8, 8), (\"int\", \"i\", 4, 1, 4, 4), "
                                 "(\"int64\", \"L\", 8, 1, 4, 8), (\"short\", \"s\", 2, 1, 2, 2), "
                                 "(\"char\", \"c\", 1, 1, 1, 1), (\"bool\", \"b\", 1, 1, 1, 1), "
                                 "(\"Pointer\", \"p\", 8, 1, 8, 8), (\"Vector4f\", \"4f\", 16, 4, 4, 4), "
                                 "(\"Vector3f\", \"3f\", 12, 3, 4, 4), (\"Vector2f\", \"2f\", 8, 2, 4, 4)]";
    // The list each thread kind gives, as its type prints it.
    auto printed = [&](const char* name) {
        // The function is kept in a variable because its return type is needed to print the raw
        // result.
        const Function* f = TreeBuilder::overload(runtime, name, {});
        std::vector<std::string> texts;
        for (const Outcome& o : onBothThreads(builder.call(f)))
        {
            EXPECT_EQ(o.error, "");
            std::ostringstream out;
            f->returnType()->outputValue(out, o.whole, false);
            texts.push_back(out.str());
        }
        return texts;
    };
    for (const std::string& text : printed("machine_types"))
        EXPECT_EQ(text, expected);
    for (const std::string& text : printed("layout_traits"))
        EXPECT_EQ(text, "[0, 0, 0, 0, 0, 0, 0]");
    // Only the last element and the length are fixed here: four commas mean five elements, and the
    // others may have any value.
    for (const std::string& traits : printed("stack_traits"))
    {
        const std::string ending = ", 16]";
        // Must stop the test on a short text, since the subtraction below would wrap around and
        // substr would throw.
        ASSERT_GT(traits.size(), ending.size());
        EXPECT_EQ(traits.substr(traits.size() - ending.size()), ending) << traits;
        EXPECT_EQ(std::count(traits.begin(), traits.end(), ','), 4) << traits;
    }
}

TEST_F(RuntimeModuleTest, VaryingSizes)
{
    const std::string outOfRange = "out of range";
    // The valid indices are 0 to 2, so -1 and 3 are the nearest ones refused on either side.
    EXPECT_EQ(error(call(runtime, "varying_size", {i}, {builder.constant(-1)})), outOfRange);
    EXPECT_EQ(error(call(runtime, "varying_size", {i}, {builder.constant(3)})), outOfRange);
    // Setting and reading happen in one block, so each run reads back what it has just stored.
    // Only the index is checked: a negative size is kept as given.
    EXPECT_EQ(value(block({call(runtime, "set_varying_size", {i, i}, {builder.constant(2), builder.constant(-7)}),
                           call(runtime, "varying_size", {i}, {builder.constant(2)})})),
              -7);
    // The index is refused, yet the second argument is still evaluated exactly once, as the count
    // of 1 shows.
    const std::vector<Outcome> late =
        onBothThreads(call(runtime, "set_varying_size", {i, i}, {builder.constant(3), builder.call(count)}));
    for (const Outcome& o : late)
    {
        EXPECT_EQ(o.error, outOfRange);
        EXPECT_EQ(o.counted, 1);
    }
    // Copying a process copies its varying sizes; the -7 was left at index 2 by the block above.
    Process copy(*process);
    EXPECT_EQ(copy.varyingSizes[2], -7);
}

TEST_F(RuntimeModuleTest, StructureOfAClassAndAUnion)
{
    Class* point = builder.declareClass("Point", nullptr);
    point->addSymbol(new MemberVariable(context, "x", i, 0, false, Variable::Attribute(3)));
    point->addSymbol(new MemberVariable(context, "y", i, 0, false, Variable::Attribute(3)));
    point->freeze();
    // Carries the name of the class and returns it, and is the one function that the structure of
    // Point is expected to list.
    Function* make = builder.native("Point", nodeFunc<void*>(ThreadRunTest::countedObject), point, {i});
    auto* shape = new VariantType(context, "Shape");
    context->globalModule()->addSymbol(shape);
    auto* circle = new VariantTagType(context, "Circle", context->floatType);
    auto* square = new VariantTagType(context, "Square", i);
    // The closing null pointer ends the variable argument list.
    shape->addSymbols(circle, square, nullptr);

    // Returns a tuple of two lists, functions in field 0 and member variables in field 1.
    const Function* info = TreeBuilder::overload(runtime, "type_structure_info", {typeSymbolType});
    // The two lists' symbols, the same from both thread kinds.
    auto structure = [&](const Type* t) {
        std::vector<std::pair<std::vector<void*>, std::vector<void*>>> both;
        for (const Outcome& o : onBothThreads(builder.call(info, {handle(typeSymbolType, t)})))
        {
            EXPECT_EQ(o.error, "");
            const auto* tupleType = static_cast<const TupleType*>(info->returnType());
            auto* tuple = static_cast<ClassInstance*>(o.whole._Pointer);
            void* functions;
            void* variables;
            // The field holds a list pointer; copying its bytes avoids reading the tuple's memory
            // through another type.
            std::memcpy(&functions, tupleType->fieldPointer(tuple, 0), sizeof functions);
            std::memcpy(&variables, tupleType->fieldPointer(tuple, 1), sizeof variables);
            both.emplace_back(words(functions), words(variables));
        }
        // The lists are compared by the symbol addresses in them, so it does not matter that each
        // run may build its own cells.
        EXPECT_EQ(both[0], both[1]);
        return both[0];
    };
    const auto [pointFunctions, pointVariables] = structure(point);
    EXPECT_EQ(pointFunctions, std::vector<void*>{make});
    ASSERT_EQ(pointVariables.size(), 2u);
    // Variables are expected in the order in which they were added to the class.
    EXPECT_EQ(static_cast<Symbol*>(pointVariables[0])->name().str(), "x");
    EXPECT_EQ(static_cast<Symbol*>(pointVariables[1])->name().str(), "y");

    const auto [shapeFunctions, shapeVariables] = structure(shape);
    ASSERT_EQ(shapeFunctions.size(), 2u);
    std::vector<std::string> constructors;
    for (void* f : shapeFunctions)
        constructors.push_back(static_cast<Symbol*>(f)->fullyQualifiedName().str());
    // Sorted so that the test does not depend on the order in which the constructors are listed.
    std::sort(constructors.begin(), constructors.end());
    // Each constructor lives inside its tag type and shares its name, hence the doubled last part.
    EXPECT_EQ(constructors, (std::vector<std::string>{"Shape.Circle.Circle", "Shape.Square.Square"}));
    EXPECT_TRUE(shapeVariables.empty());
    // A type that is neither a class nor a union gives two empty lists and no error.
    const auto [intFunctions, intVariables] = structure(i);
    EXPECT_TRUE(intFunctions.empty() && intVariables.empty());

    auto test = [&](const char* name, const Type* t) {
        return value(call(runtime, name, {typeSymbolType}, {handle(typeSymbolType, t)})) & 1;
    };
    EXPECT_EQ(test("type_is_union", shape), 1);
    EXPECT_EQ(test("type_is_class", point), 1);
    EXPECT_EQ(test("type_is_class", shape), 0);
    EXPECT_EQ(test("type_is_union_tag", circle), 1);
    EXPECT_EQ(test("type_is_opaque", symbolType), 1);
    // The handle is valid but its symbol is a function, so asking for a type fails, while
    // function_from_symbol below returns the same symbol.
    EXPECT_EQ(error(call(runtime, "type_from_symbol", {symbolType}, {handle(symbolType, make)})), "bad cast");
    EXPECT_EQ(pointer(call(runtime, "function_from_symbol", {symbolType}, {handle(symbolType, make)})), make);
}

TEST_F(RuntimeModuleTest, FunctionSignatureListsTypesAndParameters)
{
    auto* eval = static_cast<Function*>(runtime->findSymbol(context->lookupName("eval")));
    const Type* functionSymbol = type("runtime.function_symbol");
    const Function* f = TreeBuilder::overload(runtime, "function_signature", {functionSymbol});
    ASSERT_NE(f, nullptr);
    // The fields are the return type, the list of argument types and the list of parameter
    // symbols, in that order.
    const auto* tupleType = static_cast<const TupleType*>(f->returnType());
    for (const Outcome& o : onBothThreads(builder.call(f, {handle(functionSymbol, eval)})))
    {
        ASSERT_EQ(o.error, "");
        auto* tuple = static_cast<ClassInstance*>(o.whole._Pointer);
        void* fields[3];
        for (size_t k = 0; k < 3; ++k)
            std::memcpy(&fields[k], tupleType->fieldPointer(tuple, k), sizeof fields[k]);
        EXPECT_EQ(fields[0], static_cast<const void*>(s));
        // Types are compared by address, so the context must give the same list type object here
        // that the signature of eval uses.
        EXPECT_EQ(words(fields[1]), (std::vector<void*>{const_cast<StringType*>(s),
                                                         context->listType(s)}));
        EXPECT_EQ(words(fields[2]), (std::vector<void*>{eval->parameter(0), eval->parameter(1)}));
    }
    EXPECT_EQ(error(builder.call(f, {handle(functionSymbol, nullptr)})), "nil argument to function");
}

TEST_F(RuntimeModuleTest, BuildStringsDescribeThisBuild)
{
    EXPECT_EQ(text(call(runtime, "build_os", {})), "LINUX");
#if defined(__x86_64__)
    EXPECT_EQ(text(call(runtime, "build_architecture", {})), "x86_64");
#endif
#if defined(__clang__)
    // The macro describes the compiler of this test, while the string comes from the module, so
    // both have to be built with the same compiler.
    EXPECT_EQ(text(call(runtime, "build_compiler", {})), "Clang");
#else
    EXPECT_EQ(text(call(runtime, "build_compiler", {})), "GCC");
#endif
}

// A script's enable only undoes a disable a script made.
TEST_F(RuntimeModuleTest, GcEnableGoesThroughTheDisableCount)
{
    ASSERT_TRUE(GarbageCollector::isEnabled());
    // This disable comes from C++, not from a script, so the four script calls below, two on each
    // thread kind, must not undo it.
    GarbageCollector::disable();
    onBothThreads(block({call(gc, "enable", {}), call(gc, "enable", {})}));
    EXPECT_FALSE(GarbageCollector::isEnabled());
    // Only the matching call from C++ switches the collector back on.
    GarbageCollector::enable();
    EXPECT_TRUE(GarbageCollector::isEnabled());
    // A single thread is used so that each call runs exactly once; running on both thread kinds
    // would repeat it and blur the count.
    Thread* thread = process->newApplicationThread();
    thread->run(call(gc, "disable", {}), true);
    EXPECT_FALSE(GarbageCollector::isEnabled());
    thread->run(call(gc, "enable", {}), true);
    EXPECT_TRUE(GarbageCollector::isEnabled());
    // One enable more than there were disables leaves the collector enabled.
    thread->run(call(gc, "enable", {}), true);
    EXPECT_TRUE(GarbageCollector::isEnabled());
}

TEST_F(RuntimeModuleTest, GcPopApiPopsOnlyWhatPushApiPushed)
{
    const std::string refused = "gc.pop_api: the current allocation policy was not pushed by gc.push_api";
    GarbageCollector::API* before = GarbageCollector::currentAPI();
    // No script has pushed a policy yet, so the pop is refused and the current policy stays in
    // place.
    EXPECT_EQ(error(call(gc, "pop_api", {})), refused);
    EXPECT_EQ(GarbageCollector::currentAPI(), before);
    Thread* thread = process->newApplicationThread();
    // Run on one thread only, so exactly one policy is pushed and one pop below takes it off
    // again.
    thread->run(call(gc, "push_api", {i}, {builder.constant(1)}), true);
    EXPECT_NE(GarbageCollector::currentAPI(), before);
    // With a policy pushed from C++ on top, the script's own is no longer the current one and its
    // pop is refused. Once the C++ policy is popped, the same call succeeds.
    GarbageCollector::pushMainHeapAPI();
    EXPECT_EQ(error(call(gc, "pop_api", {})), refused);
    GarbageCollector::popAPI();
    thread->run(call(gc, "pop_api", {}), true);
    EXPECT_FALSE(thread->uncaughtException);
    // Back at the starting policy, which later tests in the same process rely on.
    EXPECT_EQ(GarbageCollector::currentAPI(), before);
}

TEST_F(RuntimeModuleTest, CallOnCollectRunsAfterCollections)
{
    Function* f = builder.native("tick", nodeFunc<void>(tick), context->voidType);
    auto* object = FunctionObject::allocate(f->type(), f);
    const Type* functionType = context->functionType("(void;)");
    ASSERT_NE(functionType, nullptr);
    Node* registration = call(gc, "call_on_collect", {functionType}, {builder.object(functionType, object)});
    // The same function object is registered four times, twice on each thread kind, and must still
    // take up only one entry.
    onBothThreads(block({registration, registration}));
    ASSERT_EQ(RuntimeModule::onCollectFunctions.size(), 1u);
    // Repeated calls must not add a second hook to the collector, or each collection would call
    // the function more than once.
    RuntimeModule::init();
    RuntimeModule::init();
    s_ticks = 0;
    onBothThreads(call(gc, "perform_collection", {}));
    // One collection on each thread kind with one call after each gives 2; a doubled entry or hook
    // would give more.
    EXPECT_EQ(s_ticks, 2);
    EXPECT_GT(value(call(gc, "num_collections", {})), 0);
    const Type* warning = context->functionType("(void;string,int64)");
    // Nil is accepted as the warning function, and nil comes back.
    EXPECT_EQ(pointer(call(gc, "set_warning_function", {warning}, {builder.object(warning, nullptr)})), nullptr);
}

TEST_F(RuntimeModuleTest, AThreadThatEndsTakesItsCallOnCollectFunctionsWithIt)
{
    Function* f = builder.native("tick", nodeFunc<void>(tick), context->voidType);
    auto* object = FunctionObject::allocate(f->type(), f);
    const Type* functionType = context->functionType("(void;)");
    // The test needs a thread of its own, since it deletes it below to see what becomes of the
    // registration.
    Thread* thread = process->newApplicationThread();
    thread->run(call(gc, "call_on_collect", {functionType}, {builder.object(functionType, object)}), true);
    ASSERT_EQ(RuntimeModule::onCollectThreads.size(), 1u);
    // Ending the thread must remove both its entry in the thread list and the functions it
    // registered.
    delete thread;
    EXPECT_TRUE(RuntimeModule::onCollectThreads.empty());
    EXPECT_TRUE(RuntimeModule::onCollectFunctions.empty());
    // Makes sure the module's hook is in place, so that a count of 0 means an empty registry and
    // not a missing hook.
    RuntimeModule::init();
    s_ticks = 0;
    // Had the function stayed registered, this collection would have raised the count to 1.
    GarbageCollector::collect();
    EXPECT_EQ(s_ticks, 0);
}

} // namespace

} // namespace QzTest
