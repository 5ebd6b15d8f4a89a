#ifndef QZ_TESTS_TWINCALLTEST_H
#define QZ_TESTS_TWINCALLTEST_H

#include "ThreadRunTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

// The bytes of a value, for comparisons that tell -0.0 from 0.0 and one NaN from another.
template <typename T>
std::string bits(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof value);
    std::ostringstream out;
    out << std::hex;
    for (unsigned char b : bytes)
        out << unsigned(b) << ".";
    return out.str();
}

// Tests of declarations with a node function and a compiled twin: a call
// is computed as a tree on both thread kinds and through the twin.
class TwinCallTest : public ThreadRunTest
{
  protected:
    // name(args) of the overload in `scope` with exactly these argument
    // types is `expected`, bit for bit, as a tree and through the compiled
    // twin. Values travel in their native forms (a byte as a signed char).
    template <typename R, typename... A>
    void expectCall(const char* name, std::vector<const Type*> types, R expected, A... args)
    {
        SCOPED_TRACE(std::string(name) + " over " + std::to_string(sizeof...(A)) + " arguments");
        const Function* f = TreeBuilder::overload(scope, name, types);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(bits(treeCall<R>(f, types, args...)), bits(expected));
        ASSERT_NE(f->compiledFunction(), nullptr);
        EXPECT_EQ(bits(twinCall<R>(f, args...)), bits(expected));
    }
    // The overload's value computed as a tree.
    template <typename R, typename... A>
    R treeCall(const Function* f, std::vector<const Type*> types, A... args)
    {
        size_t i = 0;
        (void)i;
        Node* node = builder.call(f, {builder.constantOf(types[i++], args)...});
        const Value v = result(node);
        R fromTree;
        std::memcpy(&fromTree, &v, sizeof fromTree);
        return fromTree;
    }
    // The same through its compiled twin; `withThread` for twins that take the thread first.
    template <typename R, typename... A>
    R twinCall(const Function* f, A... args)
    {
        if (withThread) return reinterpret_cast<R (*)(Thread&, A...)>(f->compiledFunction())(*thread(), args...);
        return reinterpret_cast<R (*)(A...)>(f->compiledFunction())(args...);
    }
    Thread* thread()
    {
        if (!m_thread) m_thread = process->newApplicationThread();
        return m_thread;
    }

    const Symbol* scope = context->globalModule();
    bool withThread = false;

  private:
    Thread* m_thread = nullptr;
};

} // namespace QzTest

#endif
