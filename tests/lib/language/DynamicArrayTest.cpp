// Dynamic arrays: the native interface, the language's declarations on both
// thread kinds, printing and the loops over them.

#include "ThreadRunTest.h"

#include "types/DynamicArray.h"
#include "types/DynamicArrayType.h"
#include "types/ObjectInterface.h"
#include "exec/GarbageCollector.h"

#include <gc/gc_inline.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Arrays are built in C++ and put into trees as constant objects, so a test can run a member
// function on one and then look at the same object directly.
class DynamicArrayTest : public ThreadRunTest
{
  protected:
    DynamicArrayTest()
        : floats(static_cast<DynamicArrayType*>(context->arrayType(context->floatType, 1, 0))),
          ints(static_cast<DynamicArrayType*>(context->arrayType(context->intType, 1, 0)))
    {
    }

    // Elements are copied as raw 4-byte values, so a filled list suits element types of that size.
    // Other types are only created empty here and filled by the test itself.
    static DynamicArray* newArray(const DynamicArrayType* type, const std::vector<int32_t>& elements = {})
    {
        auto* array = static_cast<DynamicArray*>(type->newObject());
        // The elements must exist before element() is asked for their addresses. With an empty
        // list this is resize(0), which leaves the array without storage.
        array->resize(elements.size());
        for (size_t k = 0; k < elements.size(); ++k)
            std::memcpy(array->element(k), &elements[k], sizeof elements[k]);
        return array;
    }
    // Reads the same 4-byte layout that newArray() writes.
    static std::vector<int32_t> elementsOf(const DynamicArray* array)
    {
        std::vector<int32_t> out(array->count());
        for (size_t k = 0; k < out.size(); ++k)
            std::memcpy(&out[k], array->element(k), sizeof out[k]);
        return out;
    }
    // A member function of the array type with exactly these argument types.
    Node* member(const DynamicArrayType* type, const char* name, std::vector<const Type*> types,
                 std::initializer_list<Node*> args)
    {
        // The lookup wants the exact types, with the array itself as the first one, since a member
        // function takes its object as an ordinary argument.
        const Function* f = TreeBuilder::overload(type, name, types);
        EXPECT_NE(f, nullptr) << name;
        return builder.call(f, args);
    }
    Node* arrayNode(const DynamicArrayType* type, DynamicArray* array) { return builder.object(type, array); }
    // Runs the tree once, on an application thread.
    Value once(Node* root)
    {
        // Tests that change an array go through here, because a second run of the same tree would
        // push, pop or erase again.
        Thread* thread = process->newApplicationThread();
        thread->run(root, true);
        EXPECT_FALSE(thread->uncaughtException);
        return thread->returnValue;
    }
    static std::string printed(const Type* type, void* array, bool full = false)
    {
        std::ostringstream out;
        // outputValue() takes the address of the value, and the value of an array type is a
        // pointer; hence the address of the parameter. A null array can be printed the same way.
        type->outputValue(out, &array, full);
        return out.str();
    }

    DynamicArrayType* floats;
    DynamicArrayType* ints;
    const Type* i = context->intType;
};

TEST_F(DynamicArrayTest, AppendingDoublesTheByteCapacity)
{
    DynamicArray* array = newArray(floats);
    // An empty array has no storage at all; the first append creates it.
    EXPECT_EQ(array->data(), nullptr);
    std::vector<size_t> capacities;
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
    {
        const Value pushed = once(member(floats, "push_back", {floats, context->floatType},
                                         {arrayNode(floats, array), builder.constantOf(context->floatType, v)}));
        EXPECT_EQ(pushed._float, v);
        capacities.push_back(array->capacity());
    }
    // Capacity is in bytes. The elements take 4, 8, 12, 16 and 20 bytes after each push, so the
    // fourth push already moves from 16 to 32, although its elements would just fill 16. The fifth
    // fits.
    EXPECT_EQ(capacities, (std::vector<size_t>{4, 8, 16, 32, 32}));
    EXPECT_EQ(printed(floats, array), "float[] {1.0, 2.0, 3.0, 4.0, 5.0}");
    // Floats hold no pointers, so their storage is allocated as memory the collector need not
    // scan.
    EXPECT_EQ(collectorKindOf(array->data()), GC_I_PTRFREE);
    const Value popped = once(member(floats, "pop_back", {floats}, {arrayNode(floats, array)}));
    EXPECT_EQ(popped._float, 5.0f);
    EXPECT_EQ(array->count(), 4u);
    // Popping lowers the count but keeps the storage.
    EXPECT_EQ(array->capacity(), 32u);
}

TEST_F(DynamicArrayTest, IndexesCountFromEitherEnd)
{
    DynamicArray* array = newArray(ints, {10, 20, 30});
    const Type* r = i->referenceType();
    // Indexing yields a reference to the element, so the conversion from int reference to int is
    // needed to get a plain value to compare.
    auto at = [&](int index) {
        Node* element = member(ints, "[]", {ints, i}, {arrayNode(ints, array), builder.constant(index)});
        return builder.callOf("int", {r}, {element});
    };
    const struct
    {
        int index;
        int value;
    } inside[] = {{-3, 10}, {-1, 30}, {0, 10}, {2, 30}};
    // A negative index has the count added: with three elements -1 becomes 2 and gives 30, -3
    // becomes 0 and gives 10. Valid indexes run from -3 to 2.
    for (const auto& k : inside)
        EXPECT_EQ(value(at(k.index)), k.value) << k.index;
    // The nearest values beyond both ends, and the smallest int, which cannot be negated without
    // overflow.
    for (int outside : {-4, 3, std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(error(at(outside)), "out of range") << outside;
    // Assigning through the reference changes the element in place.
    value(block({builder.callOf("=", {r, i}, {member(ints, "back", {ints}, {arrayNode(ints, array)}),
                                              builder.constant(7)}),
                 builder.constant(0)}));
    EXPECT_EQ(elementsOf(array), (std::vector<int32_t>{10, 20, 7}));
    EXPECT_EQ(value(member(ints, "size", {ints}, {arrayNode(ints, array)})), 3);
}

TEST_F(DynamicArrayTest, EraseAndResizeRefusePositionsOutsideTheArray)
{
    DynamicArray* array = newArray(ints, {10, 20, 30, 40});
    auto erase = [&](int index, int count) {
        return member(ints, "erase", {ints, i, i},
                      {arrayNode(ints, array), builder.constant(index), builder.constant(count)});
    };
    // Erase does not count from the end, so -1 is refused here although indexing accepts it. {3,
    // 5} starts inside but would reach 8 in an array of 4, and a negative count is refused as
    // well.
    const struct
    {
        int index;
        int count;
    } refused[] = {{-1, 1}, {3, 5}, {1, -1}, {0, 5}};
    for (const auto& k : refused)
    {
        EXPECT_EQ(error(erase(k.index, k.count)), "out of range") << k.index << "," << k.count;
        // A refused erase must leave the array as it was, which also lets the following cases
        // start from the same four elements.
        EXPECT_EQ(elementsOf(array), (std::vector<int32_t>{10, 20, 30, 40}));
    }
    once(erase(1, 2));
    EXPECT_EQ(elementsOf(array), (std::vector<int32_t>{10, 40}));
    EXPECT_EQ(array->length(), 2u);
    auto resize = [&](int n) { return member(ints, "resize", {ints, i}, {arrayNode(ints, array), builder.constant(n)}); };
    EXPECT_EQ(error(resize(-1)), "out of range");
    once(resize(5));
    // New elements are zero, even where the storage held other values before the erase.
    EXPECT_EQ(elementsOf(array), (std::vector<int32_t>{10, 40, 0, 0, 0}));
    DynamicArray* empty = newArray(ints);
    // Erasing zero elements at position 0 is still refused when the array is empty: the index must
    // name an existing element.
    EXPECT_EQ(error(member(ints, "erase", {ints, i, i},
                           {arrayNode(ints, empty), builder.constant(0), builder.constant(0)})),
              "out of range");
    EXPECT_EQ(error(member(ints, "pop_back", {ints}, {arrayNode(ints, empty)})), "out of range");
    EXPECT_EQ(error(member(ints, "front", {ints}, {arrayNode(ints, empty)})), "out of range");
}

TEST_F(DynamicArrayTest, NilArraysRaiseAndTheirValuesAreNotEvaluated)
{
    Node* nil = arrayNode(ints, nullptr);
    // Only push_back has an argument that counts its evaluations. A count of 0 shows that the nil
    // check comes before the value is evaluated.
    const std::vector<Node*> calls = {
        member(ints, "push_back", {ints, i}, {nil, builder.call(count, {builder.constant(1)})}),
        member(ints, "pop_back", {ints}, {nil}),
        member(ints, "size", {ints}, {nil}),
        member(ints, "[]", {ints, i}, {nil, builder.constant(0)}),
        member(ints, "resize", {ints, i}, {nil, builder.constant(1)}),
        member(ints, "clear", {ints}, {nil}),
        member(ints, "rest", {ints}, {nil}),
        builder.call(TreeBuilder::overload(context->globalModule(), "int[]", {ints}), {nil}),
    };
    for (Node* call : calls)
    {
        const std::vector<Outcome> outcomes = onBothThreads(call);
        for (const Outcome& o : outcomes)
        {
            EXPECT_EQ(o.error, "nil argument to function");
            EXPECT_EQ(o.counted, 0);
        }
    }
}

TEST_F(DynamicArrayTest, ConstructionCopyRestAndEquality)
{
    // The constructor from a list of elements is found by its native function, by walking the
    // overloads of "int[]". The others share that name, so the name alone does not pick it.
    const Function* aggregate = nullptr;
    for (Symbol* s = context->globalModule()->findSymbol(context->lookupName("int[]")); s; s = s->nextOverload())
        if (auto* f = dynamic_cast<Function*>(s); f && f->nodeFunc() == nodeFunc(DynamicArrayType::dyn_construct_aggregate))
            aggregate = f;
    ASSERT_NE(aggregate, nullptr);
    auto* made = static_cast<DynamicArray*>(
        once(builder.call(aggregate, {builder.constant(1), builder.constant(2), builder.constant(3)}))._Pointer);
    EXPECT_EQ(elementsOf(made), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(printed(ints, made), "int[] {1, 2, 3}");
    auto* copy = static_cast<DynamicArray*>(
        once(builder.call(TreeBuilder::overload(context->globalModule(), "int[]", {ints}), {arrayNode(ints, made)}))
            ._Pointer);
    // The copy is a new object with equal elements; this is what later tells == and eq apart.
    EXPECT_NE(copy, made);
    EXPECT_EQ(elementsOf(copy), elementsOf(made));
    auto* rest = static_cast<DynamicArray*>(once(member(ints, "rest", {ints}, {arrayNode(ints, made)}))._Pointer);
    EXPECT_EQ(elementsOf(rest), (std::vector<int32_t>{2, 3}));
    // The rest of an empty array is an empty array, neither nil nor an error.
    auto* none = static_cast<DynamicArray*>(once(member(ints, "rest", {ints}, {arrayNode(ints, newArray(ints))}))._Pointer);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0u);
    auto equal = [&](DynamicArray* a, DynamicArray* b) {
        return value(builder.callOf("==", {ints, ints}, {arrayNode(ints, a), arrayNode(ints, b)}));
    };
    // == compares elements, and nil equals nil but not an empty array. eq compares the objects
    // themselves, so an array and its copy differ.
    EXPECT_EQ(equal(made, copy), 1);
    EXPECT_EQ(equal(made, rest), 0);
    EXPECT_EQ(equal(nullptr, nullptr), 1);
    EXPECT_EQ(equal(nullptr, newArray(ints)), 0);
    EXPECT_EQ(value(builder.callOf("eq", {ints, ints}, {arrayNode(ints, made), arrayNode(ints, copy)})), 0);
}

TEST_F(DynamicArrayTest, PrintingCutsLongArraysAndCycles)
{
    std::vector<int32_t> hundred(100);
    for (int32_t k = 0; k < 100; ++k)
        hundred[size_t(k)] = k;
    DynamicArray* array = newArray(ints, hundred);
    std::string expected = "int[] {0";
    // The short form shows elements 0 to 81, which is 82 of the 100, and then the marker. The full
    // form shows them all.
    for (int k = 1; k <= 81; ++k)
        expected += ", " + std::to_string(k);
    EXPECT_EQ(printed(ints, array), expected + ", ...truncated...}");
    const std::string full = printed(ints, array, true);
    EXPECT_EQ(full.find("truncated"), std::string::npos);
    EXPECT_EQ(full.substr(full.size() - 7), "98, 99}");
    EXPECT_EQ(printed(ints, nullptr), "nil");
    EXPECT_EQ(printed(floats, newArray(floats)), "float[] {}");

    auto* objects = static_cast<DynamicArrayType*>(context->arrayType(context->objectInterface, 1, 0));
    DynamicArray* self = newArray(objects);
    // Both new elements start as nil. Slot 0 is then made to point back at the array, while slot 1
    // stays nil and shows that printing goes on after the cycle is cut.
    self->resize(2);
    // Copies the pointer, not the array: an element of an object array is a reference.
    std::memcpy(self->element(0), &self, sizeof self);
    EXPECT_EQ(printed(objects, self), "object[] {object[] {...ad infinitum...}, nil}");
    // These elements are pointers, so the collector has to scan the storage or it could free what
    // they refer to.
    EXPECT_NE(collectorKindOf(self->data()), GC_I_PTRFREE);
}

TEST_F(DynamicArrayTest, LoopsVisitEachElementOnce)
{
    DynamicArray* array = newArray(ints, {1, 2, 3, 4});
    // s1 = s1 + each element, or its index.
    auto loop = [&](const char* kind, DynamicArray* over) {
        // The loop stores the current element or index in slot 0 and evaluates this node once for
        // each, adding it to slot 1.
        Node* sum = builder.setLocal(1, builder.call(builder.add, {builder.local(1), builder.local(0)}));
        const Function* f = nullptr;
        // Each loop name has overloads for different collections. The wanted one has three
        // arguments and the dynamic array as its second; the types are read only after resolve().
        for (Symbol* s = context->boolType->findSymbol(context->lookupName(kind)); s; s = s->nextOverload())
            if (auto* candidate = dynamic_cast<Function*>(s); candidate && candidate->numArgs() == 3)
            {
                candidate->resolve();
                if (candidate->argType(1)->name().str() == "?dyn_array") f = candidate;
            }
        EXPECT_NE(f, nullptr);
        return value(inFunction(
            {builder.call(f, {builder.localReference(0), arrayNode(ints, over), sum})}, 1));
    };
    // The elements give 1 + 2 + 3 + 4 = 10, the indexes 0 + 1 + 2 + 3 = 6.
    EXPECT_EQ(loop("__for_each", array), 10);
    EXPECT_EQ(loop("__for_index", array), 6);
    // A nil array loops zero times and raises nothing, unlike the member functions, which report a
    // nil argument.
    EXPECT_EQ(loop("__for_each", nullptr), 0);
    EXPECT_EQ(loop("__for_each", newArray(ints)), 0);
}

TEST_F(DynamicArrayTest, NativeCodeBuildsArraysAndRefusesWhatCannotBeHeld)
{
    // The object is constructed in collector memory of the size its type states, so nothing here
    // deletes it. The second argument is the number of dimensions.
    auto* array = new (GarbageCollector::allocate(floats->objectSize())) DynamicArray(floats, 1);
    array->resize(10);
    EXPECT_EQ(array->count(), 10u);
    const float kept = 2.5f;
    std::memcpy(array->element(1), &kept, sizeof kept);
    std::memcpy(array->element(3), &kept, sizeof kept);
    // Shrinking to 2 and growing to 5 must clear what was cut off: element 1 keeps its 2.5, while
    // element 3 comes back as 0. The storage stays at 10 * 4 = 40 bytes.
    array->resize(2);
    array->resize(5);
    EXPECT_EQ(array->capacity(), 40u);
    EXPECT_EQ(printed(floats, array), "float[] {0.0, 2.5, 0.0, 0.0, 0.0}");
    // Two sizes do not fit an array of one dimension.
    EXPECT_THROW(array->resize(1, 2), BadInternalArrayCallException);
    // This many 4-byte elements need more bytes than size_t can express, so the size has to be
    // refused before the multiplication wraps. The array keeps its five elements.
    EXPECT_THROW(array->resize(SIZE_MAX / 2), AllocationFailureException);
    EXPECT_EQ(array->count(), 5u);
    // Unlike shrinking, clear() also drops the storage.
    array->clear();
    EXPECT_EQ(array->data(), nullptr);
    EXPECT_EQ(array->length(), 0u);
    Thread* thread = process->newApplicationThread();
    // The type is looked up by its name through the thread. A name that does not stand for an
    // array type throws, as the last line checks.
    DynamicArray named(*thread, "float[]");
    EXPECT_EQ(named.type, floats);
    EXPECT_EQ(named.dimensions().size(), 1u);
    EXPECT_THROW(DynamicArray(*thread, "test_object"), Exception);
}

} // namespace

} // namespace QzTest
