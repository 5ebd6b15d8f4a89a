// Fixed arrays: construction, indexing with one index per length, equality,
// printing, the loops over them and the types the context refuses, each as
// call nodes on both thread kinds.

#include "ThreadRunTest.h"

#include "core/TypePattern.h"
#include "types/FixedArray.h"
#include "types/FixedArrayType.h"

#include <gc/gc_inline.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Arrays are made either straight in memory by newArray or by constructor call nodes whose results
// made reads back, and are then indexed, compared, printed and looped over through further call
// nodes. The tests hand those nodes to the fixture's evaluation helpers and compare values or
// error texts. newArray and elementsOf copy floats, so they serve float arrays, and the loop test
// fills its int array by hand. Types come from the context, which answers null for lengths it
// refuses.
class FixedArrayTest : public ThreadRunTest
{
  protected:
    FixedArrayType* fixed(std::vector<uint64_t> dims)
    {
        // The cast is unchecked and passes on a null type, so a caller that uses the result needs
        // lengths the context accepts.
        return static_cast<FixedArrayType*>(context->arrayType(context->floatType, dims));
    }
    FixedArray* newArray(const FixedArrayType* type, const std::vector<float>& elements = {})
    {
        auto* array = static_cast<FixedArray*>(ClassInstance::allocate(type));
        // The list must not be longer than the array; places beyond its end stay as the allocation
        // left them.
        for (size_t k = 0; k < elements.size(); ++k)
            std::memcpy(array->element(k), &elements[k], sizeof(float));
        return array;
    }
    static std::vector<float> elementsOf(FixedArray* array)
    {
        std::vector<float> out(size_t(array->size()));
        for (size_t k = 0; k < out.size(); ++k)
            std::memcpy(&out[k], array->element(k), sizeof(float));
        return out;
    }
    static std::string printed(const Type* type, void* array)
    {
        std::ostringstream out;
        // An array value is a pointer, and outputValue takes the address of the value, hence the
        // address of the parameter.
        type->outputValue(out, &array, false);
        return out.str();
    }
    // "[]" of the array type over the array and the index constants, read through the reference.
    Node* at(FixedArrayType* type, FixedArray* array, std::vector<int> indices)
    {
        // The array counts as an argument too: two indices need the overload with three.
        const Function* index = TreeBuilder::declared(type, "[]", int(indices.size()) + 1);
        // A failed ASSERT returns without a value, which a function returning a node cannot do, so
        // EXPECT is used.
        EXPECT_NE(index, nullptr);
        std::vector<Node*> args = {builder.object(type, array)};
        for (int i : indices)
            args.push_back(builder.constant(i));
        Node* element = nullptr;
        // The arguments are spelled out for one, two and four indices. The default case reads
        // args[4], so three indices must not come through here; the three-dimensional check builds
        // its own call.
        switch (args.size())
        {
        case 2: element = builder.call(index, {args[0], args[1]}); break;
        case 3: element = builder.call(index, {args[0], args[1], args[2]}); break;
        default: element = builder.call(index, {args[0], args[1], args[2], args[3], args[4]}); break;
        }
        return builder.callOf("float", {context->floatType->referenceType()}, {element});
    }
    // The elements of the new array both thread kinds make.
    std::vector<float> made(Node* root)
    {
        std::vector<std::vector<float>> both;
        for (const Outcome& o : onBothThreads(root))
        {
            EXPECT_EQ(o.error, "");
            // A run that gave no object adds an empty vector, so there is an entry for each run
            // and elementsOf is not handed null.
            both.push_back(o.whole._Pointer ? elementsOf(static_cast<FixedArray*>(o.whole._Pointer))
                                            : std::vector<float>{});
        }
        EXPECT_EQ(both[0], both[1]);
        return both[0];
    }
    Node* constant(float v) { return builder.constantOf(context->floatType, v); }
};

TEST_F(FixedArrayTest, ConstructorsFillWhatTheyAreGivenAndZeroTheRest)
{
    FixedArrayType* f3 = context->float3ArrayType;
    const Function* aggregate = nullptr;
    // The overloads share the type's name, so the aggregate constructor is recognised by its node
    // function.
    for (Symbol* s = context->globalModule()->findSymbol(f3->name()); s; s = s->nextOverload())
        if (auto* f = dynamic_cast<Function*>(s); f && f->nodeFunc() == nodeFunc(FixedArrayType::fixed_construct_aggregate))
            aggregate = f;
    ASSERT_NE(aggregate, nullptr);
    // Two values for three places: the third becomes 0.
    EXPECT_EQ(made(builder.call(aggregate, {constant(1), constant(2)})), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(made(builder.callOf("float[3]", {}, {})), (std::vector<float>{0, 0, 0}));
    FixedArray* source = newArray(f3, {1, 2, 0});
    const Value copy = onBothThreads(builder.callOf("float[3]", {f3}, {builder.object(f3, source)}))[0].whole;
    // The copy constructor has to make a new array, not hand back its argument.
    EXPECT_NE(copy._Pointer, source);
    EXPECT_EQ(made(builder.callOf("float[3]", {f3}, {builder.object(f3, source)})), (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(error(builder.callOf("float[3]", {f3}, {builder.object(f3, nullptr)})), "nil argument to function");
    // The collector does not scan blocks of its pointer-free kind; the array must not be in one,
    // although its elements are floats.
    EXPECT_NE(collectorKindOf(source), GC_I_PTRFREE);
}

TEST_F(FixedArrayTest, IndexingIsRowMajorWithOneIndexPerLength)
{
    FixedArrayType* f23 = fixed({2, 3});
    // Each element holds its own offset, so the value read tells which place was reached.
    FixedArray* array = newArray(f23, {0, 1, 2, 3, 4, 5});
    // In the language, size gives the first length, 2, and not the element count 6.
    EXPECT_EQ(value(builder.call(TreeBuilder::declared(f23, "size", 1), {builder.object(f23, array)})), 2);
    const struct
    {
        int i0;
        int i1;
        // A negative index counts from the end of its own length: {-1, -1} becomes {1, 2}, and 1 *
        // 3 + 2 = 5.
        float element;
    } inside[] = {{1, 2, 5}, {-1, -1, 5}, {0, 1, 1}, {1, 0, 3}};
    for (const auto& k : inside)
        EXPECT_EQ(result(at(f23, array, {k.i0, k.i1}))._float, k.element) << k.i0 << "," << k.i1;
    // Each index is held to its own length. {0, 3} would give offset 3, inside the six elements,
    // and is still refused; -3 + 2 is -1, below the start.
    for (const auto& k : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-3, 0}})
        EXPECT_EQ(error(at(f23, array, {k.first, k.second})), "out of range") << k.first << "," << k.second;
    FixedArrayType* f4 = context->float4ArrayType;
    FixedArray* row = newArray(f4, {7, 8, 9, 10});
    EXPECT_EQ(result(at(f4, row, {-4}))._float, 7);
    EXPECT_EQ(error(at(f4, row, {-5})), "out of range");
    FixedArrayType* f2222 = fixed({2, 2, 2, 2});
    FixedArray* big = newArray(f2222);
    // Four indices in range reach the unimplemented case, while a 2 in a length of 2 is reported
    // as out of range, so the range check comes first.
    EXPECT_EQ(error(at(f2222, big, {1, 1, 1, 1})), "feature not implemented");
    EXPECT_EQ(error(at(f2222, big, {2, 0, 0, 0})), "out of range");
    FixedArrayType* f222 = fixed({2, 2, 2});
    FixedArray* cube = newArray(f222, {0, 1, 2, 3, 4, 5, 6, 7});
    const Function* index3 = TreeBuilder::declared(f222, "[]", 4);
    ASSERT_NE(index3, nullptr);
    // The offset is 1 * 4 + 0 * 2 + 1 = 5.
    Node* element = builder.call(index3, {builder.object(f222, cube), builder.constant(1), builder.constant(0),
                                          builder.constant(1)});
    EXPECT_EQ(result(builder.callOf("float", {context->floatType->referenceType()}, {element}))._float, 5);
    EXPECT_EQ(error(builder.call(TreeBuilder::declared(f23, "size", 1), {builder.object(f23, nullptr)})),
              "nil argument to function");
}

TEST_F(FixedArrayTest, EqualityComparesBitsAndEveryElementPrints)
{
    FixedArrayType* f3 = context->float3ArrayType;
    auto equal = [&](FixedArray* a, FixedArray* b) {
        return result(builder.callOf("==", {f3, f3}, {builder.object(f3, a), builder.object(f3, b)}))._bool;
    };
    EXPECT_TRUE(equal(newArray(f3, {1, 2, 3}), newArray(f3, {1, 2, 3})));
    // As floats 0.0 and -0.0 are equal, but their sign bits differ, so the arrays are not.
    EXPECT_FALSE(equal(newArray(f3, {0.0f, 0, 0}), newArray(f3, {-0.0f, 0, 0})));
    EXPECT_TRUE(equal(nullptr, nullptr));
    EXPECT_FALSE(equal(newArray(f3), nullptr));
    FixedArrayType* f22 = fixed({2, 2});
    EXPECT_EQ(printed(f22, newArray(f22, {1, 0, 0, 1})), "float[2,2] {1.0, 0.0, 0.0, 1.0}");
    FixedArrayType* f100 = fixed({100});
    const std::string all = printed(f100, newArray(f100));
    // The name float[100] has no comma, so 99 commas mean that all 100 elements were printed.
    EXPECT_EQ(std::count(all.begin(), all.end(), ','), 99);
    std::ostringstream out;
    context->setOutput(out);
    onBothThreads(builder.callOf("print", {f22}, {builder.object(f22, newArray(f22, {1, 0, 0, 1}))}));
    // The context must stop writing to the local stream before that stream ends.
    context->setOutput(std::cout);
    // The text stands there twice because print ran once on each thread kind.
    EXPECT_EQ(out.str(), "float[2,2] {1.0, 0.0, 0.0, 1.0}float[2,2] {1.0, 0.0, 0.0, 1.0}");
}

TEST_F(FixedArrayTest, TypesThatCannotBeHeldAreRefused)
{
    // The 3 is the number of lengths that follow, as are the 2 and the 1 in the calls further
    // down.
    EXPECT_EQ(context->arrayType(context->floatType, 3, 100000, 100000, 100000), nullptr);
    // 4294967296 is 2^32, which cut to 32 bits would be 0.
    EXPECT_EQ(context->arrayType(context->floatType, std::vector<uint64_t>{4294967296u}), nullptr);
    // 2^29 floats of 4 bytes take 2^31 bytes, one more than a signed 32-bit size can hold. The
    // same length of bytes takes 2^29 and is accepted.
    EXPECT_EQ(context->arrayType(context->floatType, std::vector<uint64_t>{uint64_t(1) << 29}), nullptr);
    EXPECT_NE(context->arrayType(context->byteType, std::vector<uint64_t>{uint64_t(1) << 29}), nullptr);
    // Equal lengths give the same type object, so types can be compared by pointer.
    EXPECT_EQ(fixed({2, 2}), fixed({2, 2}));
    Bindings bindings;
    auto* pattern = static_cast<TypePattern*>(context->globalModule()->findSymbol(context->lookupName("?fixed_array")));
    EXPECT_EQ(pattern->match(context->float4ArrayType, bindings), 1);
    EXPECT_EQ(pattern->match(context->arrayType(context->intType, 2, 2, 2), bindings), 1);
    // A single length of 0 does not count as a fixed array for the pattern.
    EXPECT_EQ(pattern->match(context->arrayType(context->floatType, 1, 0), bindings), 0);
    // The aggregate constructor takes at most the low 16 bits of the element count.
    auto maxArgs = [&](uint64_t n) {
        FixedArrayType* type = fixed({n});
        for (Symbol* s = context->globalModule()->findSymbol(type->name()); s; s = s->nextOverload())
            if (auto* f = dynamic_cast<Function*>(s); f && f->nodeFunc() == nodeFunc(FixedArrayType::fixed_construct_aggregate))
                return f->maxArgs();
        // A missing constructor gives -1, which cannot be mistaken for a maximum of 0.
        return -1;
    };
    // 65536 is 0x10000, whose low 16 bits are 0; 65537 leaves 1.
    EXPECT_EQ(maxArgs(65536), 0);
    EXPECT_EQ(maxArgs(65537), 1);
}

TEST_F(FixedArrayTest, LoopsVisitEachElementOnce)
{
    FixedArrayType* ints = static_cast<FixedArrayType*>(context->arrayType(context->intType, 2, 2, 2));
    auto* array = static_cast<FixedArray*>(ClassInstance::allocate(ints));
    // The elements are 1 to 4, so their sum 10 differs from the sum of the indices, 0 + 1 + 2 + 3
    // = 6.
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t v = k + 1;
        std::memcpy(array->element(size_t(k)), &v, sizeof v);
    }
    auto loop = [&](const char* kind, FixedArray* over) {
        // Slot 0 holds the loop variable and slot 1 the running sum; the loop evaluates this node
        // once per element.
        Node* sum = builder.setLocal(1, builder.call(builder.add, {builder.local(1), builder.local(0)}));
        const Function* f = nullptr;
        for (Symbol* s = context->boolType->findSymbol(context->lookupName(kind)); s; s = s->nextOverload())
            if (auto* candidate = dynamic_cast<Function*>(s); candidate && candidate->numArgs() == 3)
            {
                // Argument types are null until a function is resolved, so this has to come before
                // argType is used.
                candidate->resolve();
                if (candidate->argType(1)->name().str() == "?fixed_array") f = candidate;
            }
        EXPECT_NE(f, nullptr);
        return value(inFunction({builder.call(f, {builder.localReference(0), builder.object(ints, over), sum})}, 1));
    };
    EXPECT_EQ(loop("__for_each", array), 10);
    EXPECT_EQ(loop("__for_index", array), 6);
    // Over a nil array the body does not run: the sum stays 0 and no error is raised.
    EXPECT_EQ(loop("__for_each", nullptr), 0);
}

} // namespace

} // namespace QzTest
