/*
 * Runs one node tree twice in a single process, first on a new application thread and then on a
 * process thread, and compares what the two runs leave behind. onBothThreads does the running and
 * reduces each run to an Outcome, which holds either an error text or a value. The checking
 * methods build on it: they compare the two outcomes with non-fatal expectations and return the
 * application thread's. The static counter is cleared before each run and copied after it, so
 * counts are per run. The remaining helpers build trees to pass in.
 */
#include "ThreadRunTest.h"

#include "types/DynamicArray.h"
#include "types/StringType.h"

#include <cstring>

namespace QzTest {

int ThreadRunTest::s_counted = 0;

namespace {

int counted(const Node& node, Thread& thread)
{
    // Raised before the argument is evaluated, so a node whose argument raises an error still
    // counts.
    ++ThreadRunTest::s_counted;
    return node.argv && node.argv[0] ? node.arg(0)->evalAs<int>(thread) : 1;
}

int stateKept(const Node& node, Thread& thread)
{
    const size_t size = thread.stack.size();
    const size_t frame = thread.framePointer;
    const size_t points = thread.jumpPoints.size();
    int result = 0;
    try
    {
        // With x = 5 and the state kept the result is 4 * 5 + 1 = 21; with x raising an error it
        // is 2 + 1 = 3. An even result means that the stack, the frame pointer or the jump points
        // changed.
        result = 4 * node.arg(0)->evalAs<int>(thread);
    }
    catch (const Exception&)
    {
        result = 2;
    }
    const bool kept = size == thread.stack.size() && frame == thread.framePointer && points == thread.jumpPoints.size();
    return result + (kept ? 1 : 0);
}

} // namespace

void* ThreadRunTest::countedObject(const Node& node, Thread& thread)
{
    ++s_counted;
    return node.arg(0)->evalAs<void*>(thread);
}

ThreadRunTest::ThreadRunTest()
{
    builder.installStandardFunctions();
    process = new Process(context);
    const Type* i = context->intType;
    count = builder.native("count", nodeFunc<int>(counted), i, {i});
    kept = builder.native("kept", nodeFunc<int>(stateKept), i, {i});
}

ThreadRunTest::~ThreadRunTest()
{
    delete process;
    delete context;
}

std::vector<ThreadRunTest::Outcome> ThreadRunTest::onBothThreads(Node* root)
{
    std::vector<Outcome> outcomes;
    // Both threads are created before the first run, in this order, so outcomes[0] belongs to the
    // application thread and outcomes[1] to the worker.
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        s_counted = 0;
        thread->run(root, true);
        Outcome o;
        if (thread->uncaughtException)
        {
            // After an uncaught exception returnValue holds the exception object instead of the
            // tree's value. It is null when a foreign C++ exception ended the run.
            const auto* exception = static_cast<const ExceptionObject*>(thread->returnValue._Pointer);
            o.error = exception ? exception->message.c_str() : "(no exception object)";
        }
        else
        {
            o.value = thread->returnValue._int;
            o.whole = thread->returnValue;
        }
        o.counted = s_counted;
        o.jumpPoints = thread->jumpPoints.size();
        outcomes.push_back(o);
    }
    return outcomes;
}

int ThreadRunTest::value(Node* root)
{
    const std::vector<Outcome> outcomes = onBothThreads(root);
    for (const Outcome& o : outcomes)
    {
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.jumpPoints, 0u);
    }
    EXPECT_EQ(outcomes[0].value, outcomes[1].value);
    return outcomes[0].value;
}

Value ThreadRunTest::result(Node* root)
{
    const std::vector<Outcome> outcomes = onBothThreads(root);
    for (const Outcome& o : outcomes)
    {
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.jumpPoints, 0u);
    }
    // Compares raw bytes, so an object result has to be the same object in both runs; text and
    // stringElements compare contents instead.
    EXPECT_EQ(std::memcmp(outcomes[0].whole._bytes, outcomes[1].whole._bytes, sizeof(Value)), 0);
    return outcomes[0].whole;
}

std::string ThreadRunTest::text(Node* root)
{
    std::vector<std::string> texts;
    for (const Outcome& o : onBothThreads(root))
    {
        EXPECT_EQ(o.error, "");
        const auto* object = static_cast<const StringType::String*>(o.whole._Pointer);
        texts.push_back(object ? object->text : "(nil)");
    }
    EXPECT_EQ(texts[0], texts[1]);
    return texts[0];
}

std::vector<std::string> ThreadRunTest::stringElements(Node* root)
{
    std::vector<std::vector<std::string>> both;
    for (const Outcome& o : onBothThreads(root))
    {
        EXPECT_EQ(o.error, "");
        const auto* array = static_cast<const DynamicArray*>(o.whole._Pointer);
        std::vector<std::string> pieces;
        for (size_t k = 0; array && k < array->count(); ++k)
        {
            const StringType::String* element;
            // Elements are raw storage holding a string pointer, which is copied out byte by byte
            // rather than read through a cast.
            std::memcpy(&element, array->element(k), sizeof element);
            pieces.push_back(element ? element->text : "(nil)");
        }
        both.push_back(pieces);
    }
    EXPECT_EQ(both[0], both[1]);
    return both[0];
}

std::string ThreadRunTest::error(Node* root)
{
    const std::vector<Outcome> outcomes = onBothThreads(root);
    EXPECT_EQ(outcomes[0].error, outcomes[1].error);
    return outcomes[0].error;
}

Node* ThreadRunTest::block(std::initializer_list<Node*> statements) { return builder.call(builder.sequence, statements); }

Node* ThreadRunTest::inFunction(std::initializer_list<Node*> statements, int result)
{
    Function* f = builder.defined("f", context->intType, 0, 2);
    std::vector<Node*> body(statements);
    body.push_back(builder.local(result));
    Node* sequence = new Node(int(body.size()), nullptr, builder.sequence);
    sequence->setArgs(body.data(), body.size());
    // The node function is chosen from the node itself, so this comes after setArgs has filled it
    // in.
    sequence->func = builder.sequence->func(sequence);
    f->setBody(sequence);
    return builder.call(f);
}

} // namespace QzTest
