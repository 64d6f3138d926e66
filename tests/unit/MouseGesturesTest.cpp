// Which drag a button starts and how the wheel's travel becomes notches.
#include "view/MouseGestures.h"

#include <gtest/gtest.h>

using namespace qmo;

TEST(MouseGestures, TheFirstButtonOwnsTheDragUntilItsRelease) {
    MouseGestures g;
    EXPECT_EQ(g.MoveTo(5, 5).kind, MouseStep::None);  // no button: no drag
    g.Press(MouseButton::Left, 10, 20);
    // Steps are measured from the last position, at first the press: 13 - 10 = 3 and 16 - 20 = -4.
    MouseStep s = g.MoveTo(13, 16);
    EXPECT_EQ(s.kind, MouseStep::Turn);
    EXPECT_EQ(s.dx, 3);
    EXPECT_EQ(s.dy, -4);
    EXPECT_EQ(g.MoveTo(13, 16).kind, MouseStep::None);  // no way gone: no step
    g.Press(MouseButton::Middle, 0, 0);                 // ignored while turning
    g.Release(MouseButton::Middle);
    // The ignored press at 0, 0 must not move the starting point either: dx is 14 - 13 = 1, not
    // 14.
    s = g.MoveTo(14, 16);
    EXPECT_EQ(s.kind, MouseStep::Turn);
    EXPECT_EQ(s.dx, 1);
    g.Release(MouseButton::Left);
    EXPECT_FALSE(g.Dragging());
    g.Press(MouseButton::Other, 0, 0);
    EXPECT_FALSE(g.Dragging());
    g.Press(MouseButton::Middle, 1, 1);
    s = g.MoveTo(3, 0);
    EXPECT_EQ(s.kind, MouseStep::Move);
    EXPECT_EQ(s.dx, 2);
    EXPECT_EQ(s.dy, -1);
}

TEST(MouseGestures, WheelTravelGivesWholeNotchesAndKeepsTheRest) {
    MouseGestures g;
    // The cases share one object, so their order matters. 60 gives nothing and is kept, the next
    // 60 completes 120; -30 and -90 together make one notch back; 15 and -15 cancel out.
    struct Case {
        int delta, notches;
    } cases[] = {{120, 1}, {-240, -2}, {60, 0}, {60, 1}, {-30, 0}, {-90, -1}, {15, 0}, {-15, 0}, {360, 3}};
    for (const Case& c : cases) EXPECT_EQ(g.WheelNotches(c.delta), c.notches) << c.delta;
}
