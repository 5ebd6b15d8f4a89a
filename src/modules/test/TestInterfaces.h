#ifndef QZ_MODULES_TEST_TESTINTERFACES_H
#define QZ_MODULES_TEST_TESTINTERFACES_H

#include "core/Interface.h"

namespace Qz {

// An interface whose methods have default implementations.
class BarInterface : public Interface
{
  public:
    explicit BarInterface(Context* context);
    ~BarInterface() override;
    void load() override;

    static void* bar(const Node& node, Thread& thread);
    static void* foo(const Node& node, Thread& thread);
};

// An interface whose methods implementing classes must all provide.
class SequenceInterface : public Interface
{
  public:
    explicit SequenceInterface(Context* context);
    ~SequenceInterface() override;
    void load() override;
};

} // namespace Qz

#endif
