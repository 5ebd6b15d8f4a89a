#ifndef QZ_TESTS_THREADRUNTEST_H
#define QZ_TESTS_THREADRUNTEST_H

#include "LanguageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QzTest {

// Tests that run each tree on an application thread, then on a worker thread,
// of one process, and expect the same of both.
class ThreadRunTest : public ::testing::Test, public CollectorScanned
{
  public:
    // Evaluations of `count` nodes, and of the tests' own counting node functions, in one run.
    static int s_counted;
    // Counted; argument 0's object.
    static void* countedObject(const Node& node, Thread& thread);

  protected:
    ThreadRunTest();
    ~ThreadRunTest() override;

    struct Outcome
    {
        int value = 0;
        Value whole;
        std::string error;
        int counted = 0;
        size_t jumpPoints = 0;
    };

    std::vector<Outcome> onBothThreads(Node* root);
    // The one int both thread kinds give, checking that both leave no jump point.
    int value(Node* root);
    // The one value both thread kinds give (the same bytes), checking that
    // both leave no jump point.
    Value result(Node* root);
    // The text of the string both thread kinds give; "(nil)" for nil.
    std::string text(Node* root);
    // The texts of the string array both thread kinds give: "(nil)" for a
    // nil element, and no element at all for a nil array.
    std::vector<std::string> stringElements(Node* root);
    // The one error both thread kinds raise.
    std::string error(Node* root);
    // A statement list.
    Node* block(std::initializer_list<Node*> statements);
    // A call of a new function running the statements in a frame of two
    // slots that start at 0; its value is slot `result`'s.
    Node* inFunction(std::initializer_list<Node*> statements, int result = 0);

    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Process* process;
    // count(x): counted; x, or 1 without an argument.
    Function* count;
    // kept(x): 4 times x, or 2 when x raises a run-time error instead, plus 1
    // when the thread's stack size, frame pointer and jump points are as they
    // were before x.
    Function* kept;
};

} // namespace QzTest

#endif
