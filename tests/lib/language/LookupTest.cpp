// Functions of classes found by signature, overriding methods, interface
// implementations and the cache of them that calls share across threads.
#include "LanguageFixture.h"

#include "core/Class.h"
#include "core/Interface.h"
#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace QzTest;

namespace {

int anyInt(const Node&, Thread&) { return 0; }

class LookupTest : public ::testing::Test
{
  protected:
    LookupTest()
    {
        a = declareClass("A", {});
        b = declareClass("B", {a});
        c = declareClass("C", {b});
        d = declareClass("D", {a});
    }
    ~LookupTest() override { delete context; }

    Class* declareClass(const char* name, std::vector<const Class*> bases)
    {
        auto* k = new Class(context, name, bases);
        context->globalModule()->addSymbol(k);
        return k;
    }

    // A native method of `owner` returning `result`, taking the object and `args`.
    MemberFunction* method(Type* owner, const char* name, const char* result, std::vector<const char*> args)
    {
        Function::DeclStringList names{GCString(owner->name().c_str())};
        names.insert(names.end(), args.begin(), args.end());
        auto* m = new MemberFunction(context, name, nodeFunc<int>(anyInt), 0, Function::DeclReturn, result,
                                     Function::DeclArgList, &names, Function::DeclEnd);
        owner->addSymbol(m);
        return m;
    }

    // A function of the interface with no implementation of its own.
    MemberFunction* abstract(Interface* owner, const char* name)
    {
        ParameterVariable* self[] = {new ParameterVariable(context, "self", owner, 0)};
        auto* f = new MemberFunction(context, name, context->intType, 1, self, static_cast<Node*>(nullptr), 0);
        owner->addSymbol(f);
        return f;
    }

    // A function of the interface with a body of its own.
    MemberFunction* withBody(Interface* owner, const char* name)
    {
        ParameterVariable* self[] = {new ParameterVariable(context, "self", owner, 0)};
        auto* f = new MemberFunction(context, name, context->intType, 1, self, builder.constant(1), 0);
        owner->addSymbol(f);
        // Resolved before any thread calls, as the compiler leaves it.
        f->resolve();
        return f;
    }

    Interface* declareInterface(const char* name)
    {
        auto* i = new Interface(context, name);
        context->globalModule()->addSymbol(i);
        return i;
    }

    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Class* a;
    Class* b;
    Class* c;
    Class* d;
};

TEST_F(LookupTest, FunctionsBySignatureInTheClassThenItsBases)
{
    MemberFunction* aInt = method(a, "f", "int", {"int"});
    MemberFunction* aFloat = method(a, "f", "int", {"float"});
    MemberFunction* bInt = method(b, "f", "int", {"int"});
    const Name f = context->internName("f");
    EXPECT_EQ(a->findFunction(f, aInt->signature()), aInt);
    EXPECT_EQ(b->findFunction(f, aInt->signature()), bInt); // the object argument is not compared
    EXPECT_EQ(c->findFunction(f, aInt->signature()), bInt);
    EXPECT_EQ(b->findFunction(f, aFloat->signature()), aFloat);
    EXPECT_EQ(d->findFunction(f, bInt->signature()), aInt);
    MemberFunction* returningFloat = method(d, "g", "float", {"int"});
    EXPECT_EQ(a->findFunction(f, returningFloat->signature()), nullptr); // another return type
    EXPECT_EQ(a->findFunction(context->internName("g"), returningFloat->signature()), nullptr);
}

TEST_F(LookupTest, DynamicLookupFindsTheMethodTheObjectsClassRuns)
{
    MemberFunction* aInt = method(a, "f", "int", {"int"});
    MemberFunction* aFloat = method(a, "f", "int", {"float"});
    MemberFunction* bInt = method(b, "f", "int", {"int"});
    EXPECT_EQ(a->dynamicLookup(aInt), aInt);
    EXPECT_EQ(b->dynamicLookup(aInt), bInt);
    EXPECT_EQ(c->dynamicLookup(aInt), bInt);
    EXPECT_EQ(d->dynamicLookup(aInt), aInt);
    // B's own f does not hide A's of another signature.
    EXPECT_EQ(b->dynamicLookup(aFloat), aFloat);
    MemberFunction* missing = method(d, "h", "int", {});
    EXPECT_EQ(a->dynamicLookup(missing), nullptr);
}

TEST_F(LookupTest, OverridingFunctionsDepthFirst)
{
    MemberFunction* aInt = method(a, "f", "int", {"int"});
    MemberFunction* bInt = method(b, "f", "int", {"int"});
    MemberFunction* cInt = method(c, "f", "int", {"int"});
    MemberFunction* dInt = method(d, "f", "int", {"int"});
    std::vector<const MemberFunction*> found;
    a->findOverridingFunctions(aInt, found);
    EXPECT_EQ(found, (std::vector<const MemberFunction*>{bInt, cInt, dInt}));
    found.clear();
    c->findOverridingFunctions(aInt, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(LookupTest, ImplementationsOfInterfaces)
{
    Interface* shape = declareInterface("Shape");
    MemberFunction* area = abstract(shape, "area");
    // A function with a body of its own serves classes without one.
    MemberFunction* name = withBody(shape, "name");

    EXPECT_FALSE(shape->inUse());
    EXPECT_EQ(a->implementation(shape), nullptr); // A lacks area
    EXPECT_TRUE(shape->inUse());
    EXPECT_FALSE(shape->match(a));
    EXPECT_EQ(a->findSymbol(context->internName("area")), nullptr); // nothing was cached

    MemberFunction* bArea = method(b, "area", "int", {});
    const InterfaceImp* table = b->implementation(shape);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->implementingClass, b);
    EXPECT_EQ(table->interface, shape);
    ASSERT_EQ(table->functions.size(), 2u);
    EXPECT_EQ(table->implementations[size_t(area->interfaceNumber())], bArea);
    EXPECT_EQ(table->functions[size_t(area->interfaceNumber())], nodeFunc<int>(anyInt));
    EXPECT_EQ(table->implementations[size_t(name->interfaceNumber())], name);
    EXPECT_EQ(table->functions[size_t(name->interfaceNumber())], IntRep::_rep->functionActivationFunc);
    EXPECT_EQ(b->implementation(shape), table); // kept
    EXPECT_EQ(c->implementation(shape)->implementations[size_t(area->interfaceNumber())], bArea); // inherited
    EXPECT_TRUE(shape->match(b));
    EXPECT_FALSE(shape->match(context->intType));
    // Once cached, the interface's functions are found through the class.
    EXPECT_EQ(b->findSymbol(context->internName("name")), name);
}

TEST_F(LookupTest, OftenUsedInterfacesMoveForward)
{
    // Two interfaces whose function x has a body of its own, so a class
    // without x implements both and finds x through its cached implementations.
    Interface* first = declareInterface("First");
    Interface* second = declareInterface("Second");
    MemberFunction* firstX = withBody(first, "x");
    MemberFunction* secondX = withBody(second, "x");
    const Name x = context->internName("x");
    EXPECT_EQ(a->findSymbol(x), nullptr);
    ASSERT_NE(a->implementation(first), nullptr);
    ASSERT_NE(a->implementation(second), nullptr);
    EXPECT_EQ(a->findSymbol(x), firstX);
    a->implementation(second);
    EXPECT_EQ(a->findSymbol(x), secondX); // asked again: moved ahead of the first
    a->implementation(second);
    EXPECT_EQ(a->findSymbol(x), secondX);
    a->implementation(first);
    EXPECT_EQ(a->findSymbol(x), firstX);
}

// Calls on many threads at once look the same tables up, reorder the cache
// and make the missing tables: each thread finds one table per interface.
TEST_F(LookupTest, TheCacheIsSharedByThreads)
{
    std::vector<Interface*> interfaces;
    for (const char* name : {"I0", "I1", "I2", "I3", "I4"})
    {
        interfaces.push_back(declareInterface(name));
        withBody(interfaces.back(), "f");
    }
    constexpr int threadCount = 8;
    std::vector<std::vector<std::set<const InterfaceImp*>>> seen(threadCount,
                                                                 std::vector<std::set<const InterfaceImp*>>(5));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            GarbageCollector::registerCurrentThread();
            for (int round = 0; round < 2000; ++round)
            {
                const size_t k = size_t(round * (t + 1) + t) % interfaces.size();
                seen[size_t(t)][k].insert(b->implementation(interfaces[k]));
                b->findSymbol(context->internName("f"));
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t k = 0; k < interfaces.size(); ++k)
    {
        std::set<const InterfaceImp*> tables;
        for (const auto& perThread : seen)
            tables.insert(perThread[k].begin(), perThread[k].end());
        EXPECT_EQ(tables.size(), 1u) << "interface " << k;
        EXPECT_EQ(tables.count(nullptr), 0u);
        EXPECT_EQ(b->implementation(interfaces[k]), *tables.begin());
    }
}

} // namespace
