#pragma once

// Waits in tests. Each runs the event loop until its condition holds and fails the test when the wait runs
// out, naming what it waited for and, for a comparison, the last value seen. (QTest's QTRY_ macros only
// return from the function when they run out, which a gtest test takes for a pass.)
//
//     EXPECT_EVENTUALLY(!window->isMaximized());
//     ASSERT_EVENTUALLY_EQ(ui::testing::shownMessages().size(), 1);
//     EXPECT_EVENTUALLY_WITHIN(10000, QFile::exists(path));
//     EXPECT_EVENTUALLY_EQ_WITHIN(100, count, 2);

#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <functional>

namespace eventually {

// Long enough for a loaded machine running four test programs at once; a wait that holds returns at once.
constexpr int defaultTimeoutMs = 5000;

// Runs events until `condition` holds; a failure naming `description` when `timeoutMs` pass first.
inline ::testing::AssertionResult holds(
    const std::function<bool()>& condition, const char* description, int timeoutMs = defaultTimeoutMs)
{
    if (QTest::qWaitFor(condition, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for: " << description;
}

// Runs events until `actual()` equals `expected`; a failure with the last value when `timeoutMs` pass first.
template <typename Actual, typename Expected>
::testing::AssertionResult equals(const Actual& actual, const Expected& expected, const char* actualText,
    const char* expectedText, int timeoutMs = defaultTimeoutMs)
{
    auto last = actual();
    if (QTest::qWaitFor(
            [&] {
                last = actual();
                return last == expected;
            },
            timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for: " << actualText
                                         << " == " << expectedText
                                         << "\n  last value: " << ::testing::PrintToString(last)
                                         << "\n  expected: " << ::testing::PrintToString(expected);
}

} // namespace eventually

#define EXPECT_EVENTUALLY_WITHIN(timeoutMs, ...)                                                                       \
    EXPECT_TRUE(::eventually::holds([&] { return static_cast<bool>(__VA_ARGS__); }, #__VA_ARGS__, (timeoutMs)))
#define ASSERT_EVENTUALLY_WITHIN(timeoutMs, ...)                                                                       \
    ASSERT_TRUE(::eventually::holds([&] { return static_cast<bool>(__VA_ARGS__); }, #__VA_ARGS__, (timeoutMs)))
#define EXPECT_EVENTUALLY(...) EXPECT_EVENTUALLY_WITHIN(::eventually::defaultTimeoutMs, __VA_ARGS__)
#define ASSERT_EVENTUALLY(...) ASSERT_EVENTUALLY_WITHIN(::eventually::defaultTimeoutMs, __VA_ARGS__)
#define EXPECT_EVENTUALLY_EQ_WITHIN(timeoutMs, actual, expected)                                                       \
    EXPECT_TRUE(::eventually::equals([&] { return (actual); }, (expected), #actual, #expected, (timeoutMs)))
#define ASSERT_EVENTUALLY_EQ_WITHIN(timeoutMs, actual, expected)                                                       \
    ASSERT_TRUE(::eventually::equals([&] { return (actual); }, (expected), #actual, #expected, (timeoutMs)))
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                                         \
    EXPECT_EVENTUALLY_EQ_WITHIN(::eventually::defaultTimeoutMs, actual, expected)
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                                         \
    ASSERT_EVENTUALLY_EQ_WITHIN(::eventually::defaultTimeoutMs, actual, expected)
