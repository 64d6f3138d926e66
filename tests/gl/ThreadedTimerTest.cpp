#include "platform/ThreadedTimer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace qmo;

namespace {

// A second timer of 5 ms measures the time that passes: a suspended timer must miss
// every tick it would have had meanwhile, however slowly the machine runs.
class Clock {
public:
    Clock() {
        t_.SetInterval(5);
        t_.SetOnTimer([this] { ++ticks_; });
    }
    // Waits until `n` more ticks of the clock have passed.
    bool Pass(int n) {
        const int until = ticks_ + n;
        return QTest::qWaitFor([&] { return ticks_ >= until; }, 5000);
    }

private:
    TThreadedTimer t_;
    int ticks_ = 0;
};

}  // namespace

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
    Clock clock;
    for (auto suspend : {+[](TThreadedTimer& x) { x.SetEnabled(false); }, +[](TThreadedTimer& x) { x.SetInterval(0); },
                         +[](TThreadedTimer& x) { x.SetOnTimer(nullptr); }}) {
        suspend(t);
        QCoreApplication::processEvents();  // a tick already on its way
        const int before = ticks;
        EXPECT_TRUE(clock.Pass(20));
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
    Clock clock;
    EXPECT_TRUE(clock.Pass(2));  // the worker is well into its minute's sleep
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
    Clock clock;
    EXPECT_TRUE(clock.Pass(6));
    EXPECT_EQ(ticks, 1);
    t.reset();
}
