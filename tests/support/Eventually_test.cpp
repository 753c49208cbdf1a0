#include "tests/support/Eventually.h"

#include <QTimer>

#include <gtest/gtest-spi.h>

namespace {

// A wait that runs out must fail the test it is in, as an assertion that does not hold does.
TEST(Eventually, AWaitThatRunsOutFailsTheTestAndSaysWhatItWaitedFor)
{
    const bool never = false;
    EXPECT_NONFATAL_FAILURE(EXPECT_EVENTUALLY_WITHIN(20, never), "waited 20 ms for: never");
    int count = 1;
    EXPECT_NONFATAL_FAILURE(EXPECT_EVENTUALLY_EQ_WITHIN(20, count, 2), "last value: 1");
}

void waitForNothingAndGoOn(bool* wentOn)
{
    ASSERT_EVENTUALLY_WITHIN(20, false);
    *wentOn = true;
}

TEST(Eventually, AnAssertingWaitThatRunsOutEndsTheTest)
{
    static bool wentOn = false;
    EXPECT_FATAL_FAILURE(waitForNothingAndGoOn(&wentOn), "waited 20 ms for: false");
    EXPECT_FALSE(wentOn);
}

// Events run while it waits, so what a timer or a posted event does is seen.
TEST(Eventually, AWaitEndsWhenAnEventMakesItsConditionHold)
{
    int count = 0;
    QTimer::singleShot(10, [&] { count = 2; });
    EXPECT_EVENTUALLY_EQ(count, 2);
    bool done = false;
    QTimer::singleShot(0, [&] { done = true; });
    ASSERT_EVENTUALLY(done);
}

} // namespace
