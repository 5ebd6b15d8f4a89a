// Cells made from native values: the value's bytes first, zero after them.
#include "exec/Value.h"
#include "exec/Vector.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qz;

namespace {

template <typename T>
void expectHeld(const T& x)
{
    SCOPED_TRACE(sizeof x);
    const Value v = Value::holding(x);
    EXPECT_EQ(std::memcmp(v._bytes, &x, sizeof x), 0);
    for (size_t i = sizeof x; i < sizeof v; ++i)
        EXPECT_EQ(v._bytes[i], 0) << "byte " << i;
}

TEST(Value, HoldingPutsTheValueFirstAndZeroAfterIt)
{
    int local = 0;
    expectHeld(int8_t(-5));
    expectHeld(int16_t(-300));
    expectHeld(int32_t(-7));
    expectHeld(int64_t(-1));
    expectHeld(true);
    expectHeld(1.5f);
    expectHeld(-2.25);
    expectHeld(static_cast<void*>(&local));
    expectHeld(Vector<float, 2>{{1.0f, -1.0f}});
    expectHeld(Vector<float, 3>{{1.0f, 2.0f, 3.0f}});
    expectHeld(Vector<float, 4>{{-1.0f, -2.0f, -3.0f, -4.0f}});
    // The same cell as one filled member by member.
    Value byMember;
    byMember._int = -7;
    EXPECT_EQ(std::memcmp(Value::holding(int32_t(-7))._bytes, byMember._bytes, sizeof byMember), 0);
}

} // namespace
