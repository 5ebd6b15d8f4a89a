// The twelve machine representations, their registry and their value copies.
#include "LanguageFixture.h"

#include "exec/GenericMachine.h"

#include <gtest/gtest.h>

#include <set>

using namespace QzTest;

namespace {

// One expected row of the table below. The first test pairs row i with entry i of the registry, so
// a row's place counts as much as its contents.
struct RepRow
{
    const char* name;
    const char* code;
    uint64_t size;
    uint64_t fieldAlignment;
    // Kept apart from fieldAlignment because the two can differ: int64 has 4 for fields but 8
    // here, and the float vectors have 4 for both despite sizes of 8 to 16.
    uint64_t naturalAlignment;
    const char* elementName;
    // Elements in one value. The first test takes a width above 1 to mean a vector, and then
    // demands the element access slots.
    uint64_t width;
};

const RepRow s_reps[] = {
    {"void", "v", 0, 0, 0, "void", 1},
    {"float", "f", 4, 4, 4, "float", 1},
    {"double", "F", 8, 8, 8, "double", 1},
    {"int", "i", 4, 4, 4, "int", 1},
    {"int64", "L", 8, 4, 8, "int64", 1},
    {"short", "s", 2, 2, 2, "short", 1},
    {"char", "c", 1, 1, 1, "char", 1},
    {"bool", "b", 1, 1, 1, "bool", 1},
    {"Pointer", "p", 8, 8, 8, "Pointer", 1},
    {"Vector4f", "4f", 16, 4, 4, "float", 4},
    {"Vector3f", "3f", 12, 4, 4, "float", 3},
    {"Vector2f", "2f", 8, 4, 4, "float", 2},
};

// Reads the static pointers anew at each call and returns copies, so a list kept from before a
// machine is made or deleted goes stale. The order must match s_reps.
std::vector<const MachineRep*> instances()
{
    return {VoidRep::_rep,    FloatRep::_rep,        DoubleRep::_rep,       IntRep::_rep,
            Int64Rep::_rep,   ShortRep::_rep,        CharRep::_rep,         BoolRep::_rep,
            PointerRep::_rep, Vector4FloatRep::_rep, Vector3FloatRep::_rep, Vector2FloatRep::_rep};
}

TEST(MachineRepTest, MachineMakesTheTwelveRepsInOrderAndDestroysThem)
{
    // Starts from an empty registry, so the twelve entries counted next can come only from the
    // machine made here.
    dropMachine();
    ASSERT_TRUE(MachineRep::_allReps.empty());
    auto* machine = new GenericMachine;
    // Stops the test on a wrong count, since the loop below indexes the registry up to 11.
    ASSERT_EQ(MachineRep::_allReps.size(), 12u);
    EXPECT_EQ(std::vector<const MachineRep*>(MachineRep::_allReps.begin(), MachineRep::_allReps.end()), instances());

    // Sets merge equal pointers, so a size of 12 after the loop proves that no two kinds share a
    // function in that slot.
    std::set<NodeFunc> constants;
    std::set<NodeFunc> activations;
    std::set<NodeFunc> unpacks;
    for (size_t i = 0; i < 12; ++i)
    {
        const MachineRep* rep = MachineRep::_allReps[i];
        const RepRow& row = s_reps[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rep->name.c_str(), std::string(row.name));
        EXPECT_EQ(rep->code.c_str(), std::string(row.code));
        EXPECT_EQ(rep->size, row.size);
        EXPECT_EQ(rep->fieldAlignment, row.fieldAlignment);
        EXPECT_EQ(rep->naturalAlignment, row.naturalAlignment);
        ASSERT_NE(rep->elementRep, nullptr);
        EXPECT_EQ(rep->elementRep->name.c_str(), std::string(row.elementName));
        EXPECT_EQ(rep->width, row.width);

        // The value-access slots: constants and class-member addresses in
        // all, variables and fields in all but void, elements in vectors.
        const bool isVoid = rep == VoidRep::_rep;
        const bool isVector = row.width > 1;
        EXPECT_NE(rep->constant, nullptr);
        constants.insert(rep->constant);
        EXPECT_EQ(rep->referenceClassMember, nodeFunc<void*>(MachineRep::sharedReferenceClassMember));
        for (NodeFunc slot : {rep->referenceStack, rep->dereferenceStack, rep->referenceGlobal, rep->dereferenceGlobal,
                              rep->dereferenceClassMember})
            EXPECT_EQ(slot != nullptr, !isVoid);
        for (NodeFunc slot : {rep->referenceMember, rep->dereferenceMember, rep->extractMember})
            EXPECT_EQ(slot != nullptr, isVector);
        // The calls in every kind; a tail call is the same in all.
        for (NodeFunc slot : {rep->callMethod, rep->invokeInterface, rep->functionActivationFunc,
                              rep->functionReturnFunc, rep->dynamicActivation})
            EXPECT_NE(slot, nullptr);
        activations.insert(rep->functionActivationFunc);
        EXPECT_EQ(rep->tailFuse, nodeFunc<void>(tailFuse));
        // Union objects are built and unpacked in every kind.
        EXPECT_NE(rep->variantConstructor, nullptr);
        EXPECT_NE(rep->unpackVariant, nullptr);
        unpacks.insert(rep->unpackVariant);
    }
    EXPECT_EQ(unpacks.size(), 12u);
    EXPECT_EQ(constants.size(), 12u); // each kind its own copy
    EXPECT_EQ(activations.size(), 12u);

    // The contents of the reps must be checked before this point. Afterwards only the registry and
    // the static pointers, read again by instances(), are looked at.
    delete machine;
    EXPECT_TRUE(MachineRep::_allReps.empty());
    for (const MachineRep* rep : instances())
        EXPECT_EQ(rep, nullptr);
    EXPECT_EQ(FloatRep::_rep, nullptr);
}

TEST(MachineRepTest, ValueCopiesExactlyTheBytesOfItsKind)
{
    // The test above leaves no machine behind, so this one can't count on finding the static
    // pointers set.
    ensureMachine();
    unsigned char storage[16];
    // Bytes A0 to AF are all different and none is zero, so neither a shifted copy nor the zero
    // fill can pass for the right byte.
    for (unsigned i = 0; i < 16; ++i)
        storage[i] = static_cast<unsigned char>(0xA0 + i);
    for (const MachineRep* rep : instances())
    {
        SCOPED_TRACE(rep->name.c_str());
        // Bytes past the kind's size must read as zero: a Vector3f gives A0 to AB and then four
        // zeros, and void gives sixteen zeros.
        const Value v = rep->value(storage);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(v._bytes[i], i < rep->size ? storage[i] : 0) << "byte " << i;
        Value cell;
        if (rep == VoidRep::_rep)
            EXPECT_EQ(rep->valuePointer(cell), nullptr);
        else
            EXPECT_EQ(rep->valuePointer(cell), &cell);
    }
    // A Vector3f value leaves the cell's last four bytes outside it.
    EXPECT_EQ(Vector3FloatRep::_rep->size, 12u);
}

} // namespace
