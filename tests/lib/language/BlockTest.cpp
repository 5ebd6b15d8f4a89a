// Statement lists, frame blocks and pattern blocks on application and worker
// threads: their values, their frames and what a failed pattern becomes.
#include "ThreadRunTest.h"

#include <ZolTest/MessageOf.h>

#include <gtest/gtest.h>

using namespace QzTest;
using ZolTest::messageOf;

namespace {

class BlockTest : public ThreadRunTest
{
  protected:
    // The void type's cast to void, as the type library declares it.
    BlockTest()
        : toVoid(builder.native("void", VoidRep::_rep->simpleBlock, context->voidType, {context->intType},
                                Function::AttrCast))
    {
    }

    Node* boolean(bool value) { return builder.boolean(value); }

    Node* frameBlock(int slots, std::initializer_list<Node*> statements)
    {
        auto* block = static_cast<DataNode*>(builder.call(context->frame, statements));
        block->data._int = slots;
        return block;
    }

    // Runs the block inside a function whose frame holds 7 in slot 0, the
    // block's value under `kept`, then adds slot 0.
    int inFunction(Node* block)
    {
        Function* outer = builder.defined("outer", context->intType, 0, 1);
        outer->setBody(builder.call(builder.sequence, {builder.setLocal(0, builder.constant(7)),
                                                       builder.call(builder.add, {builder.call(kept, {block}),
                                                                                  builder.local(0)})}));
        return value(builder.call(outer));
    }

    Function* toVoid;
};

TEST_F(BlockTest, AStatementListYieldsItsLastValue)
{
    for (const Outcome& o : onBothThreads(builder.call(context->statementList,
                                                      {builder.call(count, {builder.constant(1)}),
                                                       builder.call(count, {builder.constant(2)}), builder.constant(3)})))
    {
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.value, 3);
        EXPECT_EQ(o.counted, 2);
    }
    // The last value keeps its own kind.
    Node* last = builder.call(context->statementList, {builder.call(count), boolean(true)});
    EXPECT_EQ(last->func, BoolRep::_rep->simpleBlock);
    EXPECT_EQ(value(last), 1);
}

TEST_F(BlockTest, AVoidBlockRunsEveryStatement)
{
    for (const Outcome& o : onBothThreads(builder.call(toVoid, {builder.call(count)})))
    {
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.counted, 1);
    }
    Node* block = builder.call(context->statementList, {builder.call(count), builder.call(toVoid, {builder.call(count)})});
    EXPECT_EQ(block->func, VoidRep::_rep->simpleBlock);
    for (const Outcome& o : onBothThreads(block))
        EXPECT_EQ(o.counted, 2);
}

TEST_F(BlockTest, AFrameBlockHasItsOwnFrameAndRemovesIt)
{
    // Slot 0 of the block's frame is not the function's slot 0.
    EXPECT_EQ(inFunction(frameBlock(2, {builder.setLocal(1, builder.constant(5)),
                                        builder.call(builder.add, {builder.local(0), builder.local(1)})})),
              4 * 5 + 1 + 7);
    // An error in a statement removes the frame too.
    EXPECT_EQ(inFunction(frameBlock(2, {builder.setLocal(1, builder.constant(5)), builder.call(builder.fail)})),
              2 + 1 + 7);
    // A size that went negative opens no frame.
    EXPECT_EQ(inFunction(frameBlock(-4, {builder.constant(3)})), 4 * 3 + 1 + 7);
    // Its own function, for a void block, runs every statement.
    EXPECT_EQ(context->frame->func(nullptr), VoidRep::_rep->frameBlock);
    Node* block = frameBlock(1, {builder.call(count), builder.call(toVoid, {builder.call(count)})});
    block->func = context->frame->func(nullptr);
    for (const Outcome& o : onBothThreads(block))
        EXPECT_EQ(o.counted, 2);
}

TEST_F(BlockTest, AFailedPatternInAPatternBlockIsAnError)
{
    auto patternBlock = [&](bool passes) {
        return builder.call(context->patternBlock, {builder.call(count),
                                                    builder.call(context->boolPatternTest, {boolean(passes)}),
                                                    builder.constant(4)});
    };
    EXPECT_EQ(value(patternBlock(true)), 4);
    for (const Outcome& o : onBothThreads(patternBlock(false)))
    {
        EXPECT_EQ(o.error, "pattern match failed");
        EXPECT_EQ(o.counted, 1);
        EXPECT_EQ(o.jumpPoints, 0u); // its point is gone with it
    }
    EXPECT_EQ(inFunction(patternBlock(false)), 2 + 1 + 7);
    // An error inside passes as it is, taking the block's point with it.
    EXPECT_EQ(inFunction(builder.call(context->patternBlock, {builder.call(builder.fail)})), 2 + 1 + 7);
    // Outside any pattern block a failed pattern has nowhere to go.
    EXPECT_EQ(error(builder.call(context->boolPatternTest, {boolean(false)})), "Thread::jump() unsuccessful");
}

TEST_F(BlockTest, ABlockWithoutStatementsHasNoType)
{
    EXPECT_EQ(messageOf<Exception>([&] { context->statementList->nodeReturnType(new Node(0, nullptr, context->statementList)); }),
              "unable to resolve symbol");
    // Evaluated without its type asked first.
    EXPECT_EQ(error(builder.call(count, {new Node(0, IntRep::_rep->simpleBlock, context->statementList)})),
              "unable to resolve symbol");
}

} // namespace
