#pragma once
// Waits of the window and player tests with a limit of their own. Qt's QTRY_*_WITH_TIMEOUT
// macros narrow their std::chrono limit to int inside their own expansion from Qt 6.7 on, which
// -Wconversion reports at every use; these wait with QTest::qWaitFor (one form in Qt 6.4 and
// 6.8) and then check as QVERIFY and QCOMPARE do, so a failure names the expression and values.
#include <QTest>

// Processes events until `expr` holds or `ms` milliseconds have passed, then verifies it.
#define TRY_VERIFY_WITHIN(expr, ms)                                                   \
  do {                                                                               \
    if (!QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, (ms))) { \
      QVERIFY2(expr, "still false after " #ms " ms");                                \
    }                                                                                \
  } while (false)

// Processes events until `actual` equals `expected` or `ms` milliseconds have passed, then
// compares them.
#define TRY_COMPARE_WITHIN(actual, expected, ms)                                          \
  do {                                                                                    \
    if (!QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, (ms))) {       \
      QCOMPARE(actual, expected);                                                         \
    }                                                                                     \
  } while (false)
