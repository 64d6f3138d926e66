/*
 * Raises each quit signal in the test process and checks that the callback waits for the event
 * loop, runs once, and leaves the default action in place, as does destroying an untriggered
 * object.
 */
#include "platform/Startup.h"

#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>

TEST(QuitSignals, EachRunsTheCallbackFromTheEventLoopOnceThenTheDefaultActionIsBack) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: signals (Windows closes on a console control event)";
#else
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        int calls = 0;
        {
            const qmo::QuitSignals quit([&] { ++calls; });
            ASSERT_EQ(::raise(s), 0);
            EXPECT_EQ(calls, 0) << s << ": not from inside the handler";
            EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; })) << s;
            // One-shot: a second one of the same kind is not caught any more.
            struct sigaction now {};
            ::sigaction(s, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
            // The signal is raised in a child process, so its default action does not end the
            // tests.
            EXPECT_EXIT(::raise(s), ::testing::KilledBySignal(s), "") << s;
        }
        // Leaves time for a late second call, now that the object is gone.
        QTest::qWait(50);
        EXPECT_EQ(calls, 1) << s;
    }
    {
        const qmo::QuitSignals quit([] {});
    }
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {  // and at its end, untriggered
        struct sigaction now {};
        ::sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
    }
#endif
}
