// Classes: layouts, several bases, instances and their casts, freezing,
// printing; interfaces and their function numbers.
#include "LanguageFixture.h"
#include <ZolTest/MessageOf.h>

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/Interface.h"
#include "core/SymbolTable.h"
#include "exec/GarbageCollector.h"

#include <gc/gc_inline.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

using namespace QzTest;

namespace {

// Builds classes and interfaces by hand in a fresh context and compares their layout, object
// bytes, casts, hashes and printed text with values worked out in advance. The helper declare
// leaves a class unfrozen; asking for its size or allocating an object fixes the layout. Offsets
// count from the end of the 8-byte type word at the front of an object, so the tests add 8 to
// reach an address. The process is made from the context and is deleted before it.
class ClassTest : public ::testing::Test
{
  protected:
    ClassTest() { process = new Process(context); }
    ~ClassTest() override
    {
        delete process;
        delete context;
    }

    // A class in the global module with one field per type, named prefix0, prefix1, ...
    Class* declare(const char* name, std::vector<const Class*> bases, std::vector<const Type*> fields,
                   const std::string& prefix = "f")
    {
        // Being in the global module lets a test allocate the class by name. A prefix for each
        // class keeps field names apart once a derived class holds copies of its bases' fields.
        auto* c = new Class(context, name, bases);
        context->globalModule()->addSymbol(c);
        for (size_t i = 0; i < fields.size(); ++i)
            c->addSymbol(new MemberVariable(context, (prefix + std::to_string(i)).c_str(), fields[i], int32_t(i),
                                            false, Variable::Attribute(0)));
        return c;
    }

    static std::vector<std::string> memberNames(const Class* c)
    {
        std::vector<std::string> names;
        for (const MemberVariable* m : c->memberVariables())
            names.push_back(m->name().str());
        return names;
    }

    static std::vector<uint64_t> offsets(const Class* c)
    {
        std::vector<uint64_t> result;
        for (const MemberVariable* m : c->memberVariables())
            result.push_back(m->offset());
        return result;
    }

    TestContext* context = new TestContext;
    Process* process;
};

TEST_F(ClassTest, FieldsAreLaidOutAtTheirKindsAlignment)
{
    const Type* i = context->intType;
    const Type* p = context->objectType;
    const Type* f = context->floatType;
    const Type* l = context->int64Type;
    const Type* d = context->doubleType;
    const Type* s = context->shortType;
    const Type* c = context->byteType;
    struct Case
    {
        std::vector<const Type*> fields;
        std::vector<uint64_t> offsets;
        size_t objectSize;
        bool pointerFree;
    };
    // Each size is the type word plus the end of the last field, with no padding after it. For
    // byte, short, byte, int the short moves to 2, the second byte takes 4, and the int moves to 8
    // and ends at 12, so the object has 20 bytes. An int64 is aligned to 4 but a double to 8:
    // after an int they land at 4 and 8.
    const Case cases[] = {
        {{i, p}, {0, 8}, 24, false},
        {{i, l}, {0, 4}, 20, true},
        {{i, d}, {0, 8}, 24, true},
        {{c, s, c, i}, {0, 2, 4, 8}, 20, true},
        {{f, f, f}, {0, 4, 8}, 20, true},
        {{}, {}, 8, true},
    };
    int n = 0;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(n);
        Class* k = declare(("K" + std::to_string(n++)).c_str(), {}, row.fields);
        EXPECT_FALSE(k->frozen());
        // Asking for the size is what freezes the class, hence the checks on both sides.
        EXPECT_EQ(k->objectSize(), row.objectSize);
        EXPECT_TRUE(k->frozen());
        EXPECT_EQ(offsets(k), row.offsets);
        EXPECT_EQ((k->typeFlags() & Type::AtomicFlag) != 0, row.pointerFree);
        ClassInstance* object = ClassInstance::allocate(k);
        EXPECT_EQ(object->type, k);
        // Memory of the pointer-free kind is not scanned by the collector. A class with a pointer
        // field must not get it, or objects reachable just through that field could be collected.
        EXPECT_EQ(collectorKindOf(object), row.pointerFree ? GC_I_PTRFREE : GC_I_NORMAL);
        for (size_t f = 0; f < row.fields.size(); ++f)
            EXPECT_EQ(object->field(f), reinterpret_cast<char*>(object) + 8 + row.offsets[f]);
    }
}

TEST_F(ClassTest, NewClassesAreMutableObjectTypes)
{
    Class* k = declare("K", {}, {context->intType});
    EXPECT_EQ(k->typeFlags() & (Type::PrimitiveFlag | Type::MutableObjectFlag), Type::MutableObjectFlag);
    EXPECT_EQ(k->machineRep(), PointerRep::_rep);
    EXPECT_EQ(k->fieldType(0), context->intType);
    EXPECT_EQ(k->fieldType(1), nullptr);
}

TEST_F(ClassTest, FurtherBasesAreEmbeddedBehindTheirMarker)
{
    const Type* i = context->intType;
    Class* a = declare("A", {}, {i, i}, "a");
    Class* b = declare("B", {}, {i, context->objectType}, "b");
    Class* c = declare("C", {a, b}, {i}, "c");
    // A's two ints fill 0 to 8 and c0 takes 8 to 12. The marker for B is a pointer, so it moves to
    // 16; b0 follows at 24 and b1, a pointer, at 32, ending at 40.
    EXPECT_EQ(c->objectSize(), 8u + 40u);
    EXPECT_EQ(memberNames(c), (std::vector<std::string>{"a0", "a1", "c0", "__B", "b0", "b1"}));
    EXPECT_EQ(offsets(c), (std::vector<uint64_t>{0, 4, 8, 16, 24, 32}));
    // The first base starts where the object starts and needs no marker. B's part starts at its
    // marker, which serves as the type word of the embedded object.
    EXPECT_EQ(c->baseOffsets(), (Class::OffsetList{0, 16}));
    ASSERT_EQ(c->internalMembers().size(), 1u);
    EXPECT_EQ(c->internalMembers()[0]->baseClass(), b);
    EXPECT_TRUE(c->internalMembers()[0]->hidden());
    EXPECT_EQ(c->internalMembers()[0]->storageClassName().str(), "runtime.type_symbol");
    EXPECT_EQ(a->subClasses(), (Class::ClassList{c}));
    EXPECT_TRUE(c->isA(b) && c->isA(a) && !a->isA(c) && !a->isA(b));
    // A C can stand in for an A at the same address, but not for a B, whose part begins further in
    // and has to be reached by a cast.
    EXPECT_TRUE(c->substitutable(a));
    EXPECT_FALSE(c->substitutable(b));
    EXPECT_TRUE(c->isInBaseClass(c->memberVariables()[4]));
    EXPECT_FALSE(c->isInBaseClass(c->memberVariables()[2]));
    EXPECT_EQ(c->findSymbol(context->internName("b1")), c->memberVariables()[5]);
    std::vector<const Symbol*> found;
    static_cast<const Class*>(c)->findSymbols(context->internName("a0"), found);
    EXPECT_EQ(found.size(), 2u); // the copy in C and the member of A
}

TEST_F(ClassTest, EveryWayOfMakingAnObjectWritesItsBaseWords)
{
    Class* a = declare("A", {}, {context->intType}, "a");
    Class* b = declare("B", {}, {context->intType}, "b");
    Class* c = declare("C", {a, b}, {context->intType}, "c");
    Class* x = declare("X", {}, {context->intType}, "x");
    // D embeds C, whose B marker it copies, and X behind a marker of its own.
    Class* d = declare("D", {c, x}, {}, "d");
    Thread* thread = process->newApplicationThread();
    auto* placed = static_cast<char*>(GarbageCollector::allocate(c->objectSize()));
    // Filling with 0xFF gives the constructor memory that is not zero, so the checks below fail
    // unless it clears the fields and writes the marker itself.
    std::memset(placed, 0xFF, c->objectSize());
    const std::vector<ClassInstance*> objects = {ClassInstance::allocate(c), ClassInstance::allocate(*thread, "C"),
                                                 new (placed) ClassInstance(*thread, "C")};
    // C has a0 at 0, c0 at 4, the marker at 8 and b0 at 16, so B's part starts 16 bytes into the
    // object. Field 3 is b0, at byte 24 by either route: 8 + 16 from the object, or 16 + 8 from
    // the part.
    const size_t bPart = 8 + c->baseOffsets()[1];
    for (ClassInstance* object : objects)
    {
        auto* bytes = reinterpret_cast<char*>(object);
        auto* asB = reinterpret_cast<ClassInstance*>(bytes + bPart);
        EXPECT_EQ(asB->type, b);
        EXPECT_EQ(*static_cast<int32_t*>(object->field(3)), 0);
        EXPECT_EQ(c->dynamicCast(object, b, false), asB);
        EXPECT_EQ(c->dynamicCast(object, a, false), object);
        // The last argument permits the way back from an embedded part to the object around it;
        // without it the same cast gives null.
        EXPECT_EQ(b->dynamicCast(asB, c, true), object);
        EXPECT_EQ(b->dynamicCast(asB, c, false), nullptr);
        EXPECT_EQ(b->dynamicCast(asB, a, true), nullptr); // siblings are not reached
        EXPECT_EQ(a->dynamicCast(object, c, true), nullptr); // the object starts its block
        // A field of B is the same storage through the C object and through its B part.
        *static_cast<int32_t*>(object->field(3)) = 42;
        EXPECT_EQ(*static_cast<int32_t*>(b->fieldPointer(asB, 0)), 42);
    }
    EXPECT_EQ(c->dynamicCast(nullptr, b, true), nullptr);

    ClassInstance* object = ClassInstance::allocate(d);
    auto* bytes = reinterpret_cast<char*>(object);
    ASSERT_EQ(d->internalMembers().size(), 2u);
    for (const InternalTypeMemberVariable* word : d->internalMembers())
        EXPECT_EQ(*reinterpret_cast<const Class**>(bytes + 8 + word->offset()), word->baseClass());
    auto* asX = d->dynamicCast(object, x, false);
    EXPECT_EQ(asX->type, x);
    EXPECT_EQ(x->dynamicCast(asX, d, true), object);
    // B is not a direct base of D. The cast finds it through C, at the marker copied from there.
    auto* asB = d->dynamicCast(object, b, false);
    EXPECT_EQ(asB->type, b);

    EXPECT_EQ(ZolTest::messageOf<UnresolvableSymbolException>([&] { ClassInstance::allocate(*thread, "NoSuchClass"); }),
              "unable to resolve symbol");
}

TEST_F(ClassTest, FreezingIsOnceAndWaitsForAFieldTypeToExist)
{
    auto* late = new Class(context, "Late", nullptr);
    context->globalModule()->addSymbol(late);
    late->addSymbol(new MemberVariable(context, "v", "Later", 0, false, Variable::Attribute(0)));
    // The field gives its type as text, and no symbol of that name exists yet. The failed attempt
    // must leave the class unfrozen with its one field, so that the same request can succeed
    // later.
    EXPECT_THROW(late->objectSize(), UnresolvableSymbolException);
    EXPECT_FALSE(late->frozen());
    EXPECT_EQ(late->memberVariables().size(), 1u);

    context->globalModule()->addSymbol(new ObjectType(context, "Later"));
    EXPECT_EQ(late->objectSize(), 16u);
    const std::vector<uint64_t> before = offsets(late);
    // A repeated freeze must neither move a field nor add one.
    late->freeze();
    EXPECT_EQ(offsets(late), before);
    EXPECT_EQ(late->memberVariables().size(), 1u);
}

// Four threads ask at once for the size of a class with three bases: one
// layout, each inherited field copied once.
TEST_F(ClassTest, ClassFrozenFromFourThreadsGetsOneLayout)
{
    const std::vector<const Type*> fields(200, context->intType);
    Class* b1 = declare("B1", {}, fields, "p");
    Class* b2 = declare("B2", {}, fields, "q");
    Class* b3 = declare("B3", {}, fields, "r");
    Class* d = declare("D", {b1, b2, b3}, {context->objectType}, "d");

    std::atomic<int> ready{0};
    std::vector<size_t> sizes(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The collector has to know a thread before that thread allocates, or references held
            // on its stack would not keep objects alive.
            GarbageCollector::registerCurrentThread();
            ++ready;
            // No thread goes on until all four have arrived, so that their first requests for the
            // layout overlap.
            while (ready < 4)
            {
            }
            ClassInstance* object = ClassInstance::allocate(d);
            sizes[t] = d->objectSize();
            EXPECT_EQ(reinterpret_cast<ClassInstance*>(reinterpret_cast<char*>(object) + 8 + d->baseOffsets()[2])->type,
                      b3);
        });
    for (auto& t : threads)
        t.join();
    // B1's 800 bytes, D's pointer, then a marker and 800 bytes for each of B2 and B3.
    EXPECT_EQ(sizes, std::vector<size_t>(4, 8 + 800 + 8 + 2 * (8 + 800)));
    // Three times 200 inherited fields, D's own pointer, and the markers of B2 and B3. B1 is the
    // first base and has none.
    EXPECT_EQ(d->memberVariables().size(), 600u + 1 + 2);
    size_t copies = 0;
    // Symbols of one name are chained as overloads, so a base copied twice would show up here as a
    // second q7.
    for (const Symbol* s = d->table()->find(context->internName("q7")); s; s = s->nextOverload())
        ++copies;
    EXPECT_EQ(copies, 1u);
}

TEST_F(ClassTest, PrintingStopsAtAnObjectSeenBefore)
{
    auto* link = new Class(context, "Link", nullptr);
    context->globalModule()->addSymbol(link);
    link->addSymbol(new MemberVariable(context, "value", context->intType, 0, false, Variable::Attribute(0)));
    link->addSymbol(new MemberVariable(context, "next", link, 1, false, Variable::Attribute(0)));
    ClassInstance* object = ClassInstance::allocate(link);
    *static_cast<int32_t*>(object->field(0)) = 5;

    Value v;
    v._Pointer = object;
    std::ostringstream out;
    link->outputValue(out, v, false);
    EXPECT_EQ(out.str(), "Link {5, nil}");

    *static_cast<ClassInstance**>(object->field(1)) = object;
    out.str("");
    // The object now refers to itself. Printing enters it once, meets the same object again under
    // next, and writes the short form instead of recursing without end.
    link->outputValue(out, v, false);
    EXPECT_EQ(out.str(), "Link {5, Link {...ad infinitum...}}");

    out.str("");
    link->outputValue(out, Value(), false);
    EXPECT_EQ(out.str(), "nil");

    // Base markers are hidden.
    Class* b = declare("B", {}, {context->intType}, "b");
    // The marker for B lies between next and b0 in the layout, yet the text shows just the three
    // values.
    Class* c = declare("C", {link, b}, {}, "c");
    ClassInstance* both = ClassInstance::allocate(c);
    v._Pointer = both;
    out.str("");
    c->outputValue(out, v, false);
    EXPECT_EQ(out.str(), "C {0, nil, 0}");
}

TEST_F(ClassTest, HashMixesFieldBytesWithTheClass)
{
    Class* empty = declare("Empty", {}, {});
    ClassInstance* none = ClassInstance::allocate(empty);
    EXPECT_EQ(none->hash(), reinterpret_cast<uintptr_t>(empty));

    Class* pair = declare("Pair", {}, {context->intType, context->intType});
    ClassInstance* one = ClassInstance::allocate(pair);
    ClassInstance* two = ClassInstance::allocate(pair);
    *static_cast<int32_t*>(one->field(1)) = 0x12;
    *static_cast<int32_t*>(two->field(1)) = 0x12;
    // Two separate objects with equal fields hash alike, so an object's own address takes no part
    // in the result.
    EXPECT_EQ(one->hash(), two->hash());
    // Byte 4 alone: h = 0x12 shifted by 4 for each of the three bytes after it.
    EXPECT_EQ(one->hash(), uint64_t(0x12) << 12 ^ reinterpret_cast<uintptr_t>(pair));
    *static_cast<int32_t*>(two->field(0)) = 1;
    EXPECT_NE(one->hash(), two->hash());
}

TEST_F(ClassTest, InterfacesNumberTheirFunctions)
{
    auto* m = new Namespace(context, "m");
    context->globalModule()->addSymbol(m);
    auto* drawable = new Interface(context, "Drawable");
    m->addSymbol(drawable);
    auto* draw = new Function(context, "draw");
    auto* bounds = new Function(context, "bounds");
    auto* size = new MemberVariable(context, "size", context->intType, 0, false, Variable::Attribute(0));
    // The argument list ends at the null pointer. The variable stands between the two functions
    // but takes no number, so bounds gets 1 and not 2.
    drawable->addSymbols(draw, size, bounds, nullptr);
    EXPECT_EQ(draw->interfaceNumber(), 0);
    EXPECT_EQ(bounds->interfaceNumber(), 1);
    EXPECT_EQ(drawable->functionCount(), 2u);
    EXPECT_FALSE(drawable->inUse());
    EXPECT_EQ(drawable->findSymbol(context->internName("bounds")), bounds);
    EXPECT_EQ(drawable->newObject(), nullptr);

    std::ostringstream out;
    out << *drawable;
    EXPECT_EQ(out.str(), "interface m.Drawable");

    Class* k = declare("K", {}, {context->intType});
    ClassInstance* object = ClassInstance::allocate(k);
    *static_cast<int32_t*>(object->field(0)) = 3;
    Value v;
    out.str("");
    // A null pointer prints as nil. The second call prints the object by its own class, K,
    // although the call goes through the interface. Both write to one stream, hence the joined
    // text.
    drawable->outputValue(out, v, false);
    v._Pointer = object;
    drawable->outputValue(out, v, false);
    EXPECT_EQ(out.str(), "nilK {3}");
}

} // namespace
