#include "platform/ThreadedTimer.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace qmo;

TEST(ThreadedTimer, TicksOnTheMainThreadOnlyWhileRunnable) {
    TThreadedTimer t;
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.Interval(), 1000);
    EXPECT_EQ(t.ThreadPriority(), tpNormal);
    int ticks = 0;
    bool onMain = true;
    t.SetInterval(5);
    t.SetOnTimer([&] {
        ++ticks;
        onMain = onMain && QThread::currentThread() == qApp->thread();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    EXPECT_TRUE(onMain);
    for (auto suspend : {+[](TThreadedTimer& x) { x.SetEnabled(false); }, +[](TThreadedTimer& x) { x.SetInterval(0); },
                         +[](TThreadedTimer& x) { x.SetOnTimer(nullptr); }}) {
        suspend(t);
        QTest::qWait(30);
        const int before = ticks;
        QTest::qWait(100);
        EXPECT_EQ(ticks, before);
        t.SetEnabled(true);
        t.SetInterval(5);
        t.SetOnTimer([&] { ++ticks; });
    }
}

TEST(ThreadedTimer, ALongIntervalChangedToAShortOneTakesEffectAtOnce) {
    TThreadedTimer t;
    int ticks = 0;
    t.SetOnTimer([&] { ++ticks; });
    t.SetInterval(60000);
    QTest::qWait(30);
    t.SetInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));  // a minute's sleep would give none
}

TEST(ThreadedTimer, DestroyingARunningTimerOrStoppingInsideATickNeverHangs) {
    for (int i = 0; i < 20; ++i) {
        auto t = std::make_unique<TThreadedTimer>();
        t->SetInterval(1);
        t->SetOnTimer([] {});
        QThread::msleep(3);  // a tick is likely pending on the main thread now
        t.reset();
    }
    auto t = std::make_unique<TThreadedTimer>();
    int ticks = 0;
    t->SetInterval(1);
    t->SetOnTimer([&] {
        ++ticks;
        t->Stop();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 1);
    t.reset();
}
