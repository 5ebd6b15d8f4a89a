// Union types: tags numbered in order with the functions they declare, union
// objects built, printed, tested and unpacked by trees on both thread kinds,
// and the case statement over their tags.
#include "AggregateTest.h"

#include "core/ClassInstance.h"
#include "core/ReferenceType.h"
#include "core/VariantInstance.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/BaseFunctions.h"

#include <gc/gc_inline.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

using namespace QzTest;

namespace {

// Builds one union type with four tags, then runs trees that construct, test, unpack, print and
// match its objects. A typical tree calls a tag's constructor, then its test, which turns a union
// value into one of the tag's type, then its unpack function. Native functions called from these
// trees leave what they saw in file-wide variables, which the tests read afterwards. A tree runs
// once on each thread kind, so one recording call in a tree leaves two entries. The fixture
// empties the two vectors declared here before each test.
std::vector<void*> s_kept;

// keep(x): records the object x; 1.
int keep(const Node& node, Thread& thread)
{
    // The argument is evaluated before the push, so an argument that throws leaves the list as it
    // was.
    s_kept.push_back(node.arg(0)->evalAs<void*>(thread));
    return 1;
}

// Static storage keeps the address valid after cell() has returned. Each call to cell() overwrites
// the object, and held() reads the latest one.
void* s_cell;

// cell(x): stores the object x in one cell; the cell's address.
void* cellOf(const Node& node, Thread& thread)
{
    s_cell = node.arg(0)->evalAs<void*>(thread);
    return &s_cell;
}

// held(): the object in that cell.
void* heldObject(const Node&, Thread&) { return s_cell; }

std::vector<int> s_ran;

// ran(k): records k; 0.
int ran(const Node& node, Thread& thread)
{
    s_ran.push_back(node.arg(0)->evalAs<int>(thread));
    return 0;
}

// Sets up the union Shape in a new context for each test: Circle holds a float, Square an int,
// Empty nothing and At an object of class Point, which has one int member x. They get the tag
// numbers 0 to 3 in that order.
class VariantTypeTest : public AggregateTest
{
  protected:
    // Point gets its member and is frozen before it serves as a payload. Shape goes into the
    // global module before its tags are added, and the tests later look for the tags' "="
    // functions in that module.
    VariantTypeTest() : shape(new VariantType(context, "Shape"))
    {
        point = builder.declareClass("Point", nullptr);
        point->addSymbol(new MemberVariable(context, "x", context->intType, 0, false, Variable::Attribute(3)));
        point->freeze();
        context->globalModule()->addSymbol(shape);
        circle = new VariantTagType(context, "Circle", context->floatType);
        square = new VariantTagType(context, "Square", context->intType);
        empty = new VariantTagType(context, "Empty", context->voidType);
        at = new VariantTagType(context, "At", point);
        shape->addSymbols(circle, square, empty, at, nullptr);
        // The type named "?" lets keep() accept union objects and unpacked class objects alike.
        const auto* anything = dynamic_cast<const Type*>(context->globalModule()->findSymbol(context->internName("?")));
        kept = builder.native("keep", nodeFunc<int>(keep), context->intType, {anything});
        cell = builder.native("cell", nodeFunc<void*>(cellOf), context->objectType, {anything});
        held = builder.native("held", nodeFunc<void*>(heldObject), shape);
        record = builder.native("ran", nodeFunc<int>(ran), context->intType, {context->intType});
        // The vectors outlive the fixture, so entries from an earlier test would spoil the counts.
        s_kept.clear();
        s_ran.clear();
    }

    // The payload's machine representation supplies the node function, so the lookup follows the
    // kind of payload. Empty goes the same way, through the void type.
    Function* constructorOf(VariantTagType* tag)
    {
        return declared(tag, tag->name().c_str(), tag->representationType()->machineRep()->variantConstructor);
    }
    // The test sits in the union's scope under the tag's name. The conversion from the tag's
    // reference type has the same scope and name, so the node function has to tell the two apart.
    Function* testOf(VariantTagType* tag)
    {
        return declared(shape, tag->name().c_str(), nodeFunc<void*>(VariantTagType::upcast));
    }
    // The name is the same for different tags, so the scope searched, the tag itself, selects the
    // right function.
    Function* unpackOf(VariantTagType* tag)
    {
        return declared(tag, "__unpack", tag->representationType()->machineRep()->unpackVariant);
    }
    Node* newCircle(float radius) { return builder.call(constructorOf(circle), {constant(radius)}); }
    Node* newSquare(int side) { return builder.call(constructorOf(square), {builder.constant(side)}); }
    // __case over the value, with a ran(k) body for tag k up to `bodies`; 1.
    Node* caseOf(Node* value, int bodies)
    {
        // Body k records k, so s_ran shows which body ran. With `bodies` at 2, tags 0 and 1 are
        // covered and tag 2 is not.
        std::vector<Node*> args;
        for (int k = 0; k < bodies; ++k)
            args.push_back(builder.call(record, {builder.constant(k)}));
        return caseOf(value, args);
    }
    // __case over the value with the bodies in tag order; 1.
    Node* caseOf(Node* value, std::vector<Node*> bodies)
    {
        // Argument 0 is the address of the cell that holds the value, and the body for tag k
        // follows as argument k + 1. For a Square, tag 1, with three bodies there are four
        // arguments and argument 2 runs. Leaving out a body in the middle would shift the later
        // ones to the wrong tags.
        std::vector<Node*> args{builder.call(cell, {value})};
        args.insert(args.end(), bodies.begin(), bodies.end());
        Node* match = new Node(int(args.size()), context->variantMatch->func(nullptr), context->variantMatch);
        match->setArgs(args.data(), args.size());
        // The block supplies the result 1 whatever the chosen body returns, so value() shows that
        // the tree ran to its end.
        return block({match, builder.constant(1)});
    }

    VariantType* shape;
    Class* point;
    VariantTagType* circle;
    VariantTagType* square;
    VariantTagType* empty;
    VariantTagType* at;
    Function* kept;
    Function* cell;
    Function* held;
    Function* record;
};

TEST_F(VariantTypeTest, TagsAreNumberedInOrderWithTheirFunctions)
{
    EXPECT_EQ(circle->tagNumber(), 0);
    EXPECT_EQ(square->tagNumber(), 1);
    EXPECT_EQ(empty->tagNumber(), 2);
    EXPECT_EQ(at->tagNumber(), 3);
    // A union object needs 8 bytes beyond its payload, for a native and for a class payload alike:
    // 12 for a 4-byte int.
    EXPECT_EQ(square->objectSize(), context->intType->objectSize() + 8);
    EXPECT_EQ(at->objectSize(), point->objectSize() + 8);
    EXPECT_EQ(circle->fullyQualifiedName().str(), "Shape.Circle");
    EXPECT_EQ(circle->nodeReturnType(nullptr), shape);
    EXPECT_TRUE(shape->match(circle));
    EXPECT_FALSE(circle->match(square));
    EXPECT_EQ(shape->typeFlags() & Type::PrimitiveFlag, 0);
    // The mask covers both flags, so this one comparison shows that the archivable flag is set and
    // the primitive flag is clear.
    EXPECT_EQ(circle->typeFlags() & (Type::PrimitiveFlag | Type::ArchivableFlag), Type::ArchivableFlag);

    // Empty is left out because several checks in the loop need a payload.
    for (VariantTagType* tag : {circle, square, at})
    {
        SCOPED_TRACE(tag->name().str());
        Function* constructor = constructorOf(tag);
        ASSERT_NE(constructor, nullptr);
        EXPECT_EQ(constructor->numArgs(), 1);
        EXPECT_EQ(constructor->returnType(), shape);
        EXPECT_EQ(constructor->argType(0), tag->representationType());
        Function* test = testOf(tag);
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->returnType(), tag);
        EXPECT_EQ(test->argType(0), shape);
        Function* unpack = unpackOf(tag);
        ASSERT_NE(unpack, nullptr);
        EXPECT_EQ(unpack->returnType(), tag->representationType());
        ASSERT_NE(tag->referenceType(), nullptr);
        EXPECT_EQ(tag->referenceType()->scope(), shape);
        // This function shares scope and name with the tag test. The dereference function
        // identifies it, and its argument is a reference to the tag's value.
        Function* conversion = declared(shape, tag->name().c_str(), nodeFunc<void*>(BaseFunctions::dereference));
        ASSERT_NE(conversion, nullptr);
        EXPECT_EQ(conversion->argType(0), tag->referenceType());
        EXPECT_NE(assignmentOf(context->globalModule(), tag), nullptr);
    }

    // A tag without payload: a constructor without arguments, no conversion or "=".
    Function* constructor = constructorOf(empty);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(constructor->numArgs(), 0);
    EXPECT_EQ(declared(shape, "Empty", nodeFunc<void*>(BaseFunctions::dereference)), nullptr);
    EXPECT_EQ(assignmentOf(context->globalModule(), empty), nullptr);
    EXPECT_NE(testOf(empty), nullptr);
}

TEST_F(VariantTypeTest, TreesBuildPrintAndUnpackUnionObjects)
{
    // Filled by hand, without the constructor, so that the table can also print an object whose
    // static type is the tag and not the union.
    VariantInstance* shown = VariantInstance::allocate(circle);
    const float radius = 2.5f;
    std::memcpy(shown->field(), &radius, sizeof radius);
    // Printing goes by the object's own tag: its full name, then the payload in braces, or no
    // braces when there is no payload. Nil has no tag to name. An unpacked value prints as the
    // bare payload.
    const struct
    {
        const char* what;
        Node* tree;
        const char* text;
    } cases[] = {
        {"float payload", newCircle(1.5f), "Shape.Circle {1.5}"},
        {"int payload", newSquare(3), "Shape.Square {3}"},
        {"no payload", builder.call(constructorOf(empty)), "Shape.Empty"},
        {"nil", builder.object(shape, nullptr), "nil"},
        {"a tag's value", builder.object(circle, shown), "Shape.Circle {2.5}"},
        {"unpacked", builder.call(unpackOf(circle), {builder.call(testOf(circle), {newCircle(1.5f)})}), "1.5"},
        {"class payload", builder.call(constructorOf(at), {builder.object(point, ClassInstance::allocate(point))}),
         "Shape.At {Point {0}}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printed(c.tree), c.text);
    }
}

TEST_F(VariantTypeTest, PayloadsOfEachKindRoundTrip)
{
    // Tags can be added after the first four and take the next numbers, 4 and 5.
    auto* scaled = new VariantTagType(context, "Scaled", context->doubleType);
    auto* flag = new VariantTagType(context, "Flag", context->boolType);
    shape->addSymbols(scaled, flag, nullptr);
    const struct
    {
        VariantTagType* tag;
        Node* payload;
        const char* text;
        const char* unpacked;
    } cases[] = {
        {circle, constant(0.25f), "Shape.Circle {0.25}", "0.25"},
        {square, builder.constant(-3), "Shape.Square {-3}", "-3"},
        {scaled, constant(2.5), "Shape.Scaled {2.5}", "2.5"},
        {flag, builder.boolean(true), "Shape.Flag {true}", "true"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printed(builder.call(constructorOf(c.tag), {c.payload})), c.text);
        // A second object is built from the same payload node, so unpacking does not rely on the
        // object that was printed.
        Node* value = builder.call(constructorOf(c.tag), {c.payload});
        EXPECT_EQ(printed(builder.call(unpackOf(c.tag), {builder.call(testOf(c.tag), {value})})), c.unpacked);
    }
}

TEST_F(VariantTypeTest, AClassPayloadIsCopiedInAndUnpackedInPlace)
{
    ClassInstance* source = ClassInstance::allocate(point);
    const int32_t seven = 7;
    std::memcpy(source->field(0), &seven, sizeof seven);
    EXPECT_EQ(value(builder.call(kept, {builder.call(constructorOf(at), {builder.object(point, source)})})), 1);
    // One call to keep() in the tree, run on two thread kinds, gives two objects.
    ASSERT_EQ(s_kept.size(), 2u);
    for (void* object : s_kept)
    {
        auto* u = static_cast<VariantInstance*>(object);
        EXPECT_EQ(u->tag(), at);
        auto* payload = static_cast<ClassInstance*>(u->field());
        // The payload lies inside the union object, so its address differs from source while its
        // type and its x of 7 agree. Were the pointer shared, a later write to source would change
        // the union.
        EXPECT_NE(payload, source);
        EXPECT_EQ(payload->type, point);
        EXPECT_EQ(std::memcmp(payload->field(0), &seven, sizeof seven), 0);
    }

    s_kept.clear();
    VariantInstance* u = VariantInstance::allocate(at);
    EXPECT_EQ(value(builder.call(kept, {builder.call(unpackOf(at), {builder.object(shape, u)})})), 1);
    // Unpacking a class payload gives the address inside u, not a copy, so both runs record the
    // same pointer. A write through the result changes the union object.
    EXPECT_EQ(s_kept, std::vector<void*>(2, u->field()));
}

TEST_F(VariantTypeTest, TagTestsInPatternBlocks)
{
    // When the tag test succeeds the block goes on to its second argument and yields 1. A mismatch
    // ends the tree with an error, not with a false or null result.
    const auto inPattern = [&](Node* test) { return builder.call(context->patternBlock, {test, builder.constant(1)}); };
    EXPECT_EQ(value(inPattern(builder.call(testOf(circle), {newCircle(1.5f)}))), 1);
    EXPECT_EQ(error(inPattern(builder.call(testOf(square), {newCircle(1.5f)}))), "pattern match failed");
    // Nil has no tag to compare, so it gets its own message and not the one for a mismatch.
    EXPECT_EQ(error(inPattern(builder.call(testOf(square), {builder.object(shape, nullptr)}))),
              "nil argument to function");
}

TEST_F(VariantTypeTest, NilObjectsAreRefused)
{
    // Empty has no payload to read, yet unpacking nil as Empty must be refused like the others.
    const struct
    {
        const char* what;
        Node* tree;
    } cases[] = {
        {"payload object to copy", builder.call(constructorOf(at), {builder.object(point, nullptr)})},
        {"float unpacked", builder.call(unpackOf(circle), {builder.object(circle, nullptr)})},
        {"object unpacked", builder.call(unpackOf(at), {builder.object(at, nullptr)})},
        {"nothing unpacked", builder.call(unpackOf(empty), {builder.object(empty, nullptr)})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The block drops the tree's own result, so trees of float, object and void type can go
        // through the same check.
        EXPECT_EQ(error(block({c.tree, builder.constant(1)})), "nil argument to function");
    }
}

TEST_F(VariantTypeTest, CaseRunsTheBodyOfTheTag)
{
    // A Square has tag 1, so body 1 runs, once per thread kind, and the other two bodies stay
    // unevaluated.
    EXPECT_EQ(value(caseOf(newSquare(4), 3)), 1);
    EXPECT_EQ(s_ran, std::vector<int>({1, 1}));
    s_ran.clear();
    EXPECT_EQ(value(caseOf(newCircle(1.5f), 3)), 1);
    EXPECT_EQ(s_ran, std::vector<int>({0, 0}));
    // Empty has tag 2, and the two bodies cover tags 0 and 1.
    EXPECT_EQ(error(caseOf(builder.call(constructorOf(empty)), 2)), "missing matching pattern for variant");
    // All four tags have a body here, so the error comes from the nil object and not from a
    // missing body.
    EXPECT_EQ(error(caseOf(builder.object(shape, nullptr), 4)), "nil argument to function");
}

TEST_F(VariantTypeTest, CaseBodiesUnpackTheValueOfTheirTag)
{
    // held() takes no argument and reads what cell() stored, so this works just when the case node
    // evaluates its first argument before it runs a body.
    const auto unpacked = [&](VariantTagType* tag) {
        return builder.call(show, {builder.call(unpackOf(tag), {builder.call(testOf(tag), {builder.call(held)})})});
    };
    s_shown.clear();
    EXPECT_EQ(value(caseOf(newSquare(6), {unpacked(circle), unpacked(square)})), 1);
    EXPECT_EQ(s_shown, std::vector<std::string>({"6", "6"}));
    s_shown.clear();
    EXPECT_EQ(value(caseOf(newCircle(1.5f), {unpacked(circle), unpacked(square)})), 1);
    EXPECT_EQ(s_shown, std::vector<std::string>({"1.5", "1.5"}));
}

TEST_F(VariantTypeTest, PointerFreePayloadsAreAllocatedUnscanned)
{
    // A member of class type is stored as a pointer, so Box has one for the collector to follow,
    // while Point has just an int. If a Boxed object were allocated pointer-free, the collector
    // would overlook inner and could free the object it refers to.
    Class* box = builder.declareClass("Box", nullptr);
    box->addSymbol(new MemberVariable(context, "inner", box, 0, false, Variable::Attribute(3)));
    box->freeze();
    auto* boxed = new VariantTagType(context, "Boxed", box);
    shape->addSymbol(boxed);
    // The type word at the front of the object is itself a pointer, but a pointer-free object is
    // not scanned, so it does not keep its tag type alive.
    EXPECT_EQ(collectorKindOf(VariantInstance::allocate(circle)), GC_I_PTRFREE);
    EXPECT_EQ(collectorKindOf(VariantInstance::allocate(empty)), GC_I_PTRFREE);
    EXPECT_EQ(collectorKindOf(VariantInstance::allocate(at)), GC_I_PTRFREE);
    EXPECT_EQ(collectorKindOf(boxed->newObject()), GC_I_NORMAL);
    EXPECT_EQ(boxed->tagNumber(), 4);
}

TEST_F(VariantTypeTest, CopyingAUnionObjectCopiesThePayloadOnly)
{
    VariantInstance* from = VariantInstance::allocate(square);
    VariantInstance* to = VariantInstance::allocate(square);
    const int32_t side = 9;
    std::memcpy(from->field(), &side, sizeof side);
    to->type = circle; // the copy must keep the destination's own tag word
    // The int and float payloads are both 4 bytes, so the size to copy is the same by either tag.
    // The 9 must arrive while type stays as it was set.
    shape->copyInstance(from, to);
    EXPECT_EQ(std::memcmp(to->field(), &side, sizeof side), 0);
    EXPECT_EQ(to->type, circle);
}

TEST_F(VariantTypeTest, AUnionInsideItsOwnPayloadPrintsOnce)
{
    Class* box = builder.declareClass("Box", nullptr);
    box->addSymbol(new MemberVariable(context, "inner", shape, 0, false, Variable::Attribute(3)));
    box->freeze();
    auto* holds = new VariantTagType(context, "Holds", box);
    shape->addSymbol(holds);
    VariantInstance* u = VariantInstance::allocate(holds);
    // The member inner holds a pointer, so the value of u is copied in, not the object's bytes.
    // From here on the object contains itself.
    std::memcpy(static_cast<ClassInstance*>(u->field())->field(0), &u, sizeof u);
    std::ostringstream out;
    // outputValue() takes the address of the cell that holds the object pointer, hence &u and not
    // u.
    shape->outputValue(out, static_cast<void*>(&u), false);
    // Meeting the same object again prints its tag and a marker. Without that check the printing
    // would recurse until the stack ran out.
    EXPECT_EQ(out.str(), "Shape.Holds {Box {Shape.Holds...ad infinitum...}}");
}

} // namespace
