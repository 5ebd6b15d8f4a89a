#ifndef QZ_TESTS_MODULES_LOADEDMODULE_H
#define QZ_TESTS_MODULES_LOADEDMODULE_H

// A native module loaded by name from the build's module folder into a test
// context, and its functions called on the calling thread (where a test's
// OpenGL context is current).

#include "LanguageFixture.h"

#include "modules/Module.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace QzTest {

class LoadedModule : public ::testing::Test
{
  protected:
    explicit LoadedModule(const char* name);
    ~LoadedModule() override;

    struct Outcome
    {
        Value value;
        // The message of what the call raised; empty when it returned.
        std::string error;
    };

    // The function of that name in the scope that takes these arguments: as
    // many as it takes, each of its parameter's type or matching its pattern.
    Function* overload(const Symbol* scope, const char* name, std::initializer_list<Node*> args);
    // A call node of that function; null, failing the test, when there is none.
    Node* callOf(const Symbol* scope, const char* name, std::initializer_list<Node*> args);
    // Runs a tree on the calling thread.
    Outcome run(Node* root);
    // Runs a call of the module's function.
    Outcome call(const char* name, std::initializer_list<Node*> args) { return run(callOf(module, name, args)); }
    // The text of a call that returns a string.
    std::string text(const Outcome& outcome);

    Node* integer(int value) { return builder.constant(value); }
    Node* real(float value) { return builder.constantOf(context->floatType, value); }
    Node* string(const char* text);
    Node* nilString();

    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Process* process = new Process(context);
    Module* module = nullptr;
};

} // namespace QzTest

#endif
