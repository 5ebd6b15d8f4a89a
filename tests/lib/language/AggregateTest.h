#ifndef QZ_TESTS_AGGREGATETEST_H
#define QZ_TESTS_AGGREGATETEST_H

#include "ThreadRunTest.h"

#include <string>
#include <vector>

namespace QzTest {

// Trees over tuples, structs and lists, run on both thread kinds, whose
// values are compared as their types print them.
class AggregateTest : public ThreadRunTest
{
  public:
    // What `show` printed, one entry per run.
    static std::vector<std::string> s_shown;

  protected:
    AggregateTest();

    // The text both thread kinds print for the tree's value.
    std::string printed(Node* tree);
    // The function of that name in the scope's chain whose node function is `func`.
    Function* declared(const Symbol* scope, const char* name, NodeFunc func);
    // The "=" in the scope that assigns values of the type.
    Function* assignmentOf(const Symbol* scope, const Type* type);
    // The functions of that name in the scope's chain.
    std::vector<Function*> overloads(const Symbol* scope, const char* name);

    Node* constant(float value);
    Node* constant(double value);

    // show(x): prints x as its type does; 1.
    Function* show;
};

} // namespace QzTest

#endif
