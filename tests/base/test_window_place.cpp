// Where a secondary window opens: beside the main window, on the screen.

#include "base/window_place.h"

#include <gtest/gtest.h>

using radio::LiesOnAScreen;
using radio::PlaceBeside;
using radio::PlaceText;
using radio::ReadPlace;

namespace {

const QRect kScreen(0, 0, 1366, 768);
// The main window where it opens, collapsed, with its frame.
const QRect kMain(113, 120, 766, 214);

} // namespace

TEST(WindowPlace, BesideTheMainWindowWhollyOnTheScreen)
{
    const struct {
        const char* what;
        QRect main;
        QSize size;
        QRect expected;
    } cases[] = {
        {"room at the right: lined up with its top", {113, 120, 700, 214}, {488, 353}, {813, 120, 488, 353}},
        {"at the right, the lower edge kept on the screen", {113, 500, 700, 214}, {480, 400}, {813, 368, 480, 400}},
        {"no room at the right: at the left", {700, 120, 600, 214}, {488, 353}, {212, 120, 488, 353}},
        {"too wide for either side: below", kMain, {816, 430}, {113, 334, 816, 430}},
        {"below, moved left onto the screen", {800, 10, 500, 200}, {816, 430}, {550, 210, 816, 430}},
        {"only above has room", {100, 500, 1200, 268}, {600, 300}, {100, 200, 600, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = PlaceBeside(c.main, c.size, c.size, kScreen);
        EXPECT_EQ(frame, c.expected);
        EXPECT_TRUE(kScreen.contains(frame));
        EXPECT_FALSE(frame.intersects(c.main));
    }
}

TEST(WindowPlace, NoRoomOnAnySide)
{
    // The main window expanded leaves 329 pixels below it.
    const QRect main(113, 120, 766, 319);
    // A window that can shrink takes the side that keeps the most of it.
    const QRect shrunk = PlaceBeside(main, {760, 640}, {300, 200}, kScreen);
    EXPECT_TRUE(kScreen.contains(shrunk));
    EXPECT_FALSE(shrunk.intersects(main));
    EXPECT_EQ(shrunk, QRect(879, 120, 487, 640));
    // One that cannot stays on the screen and covers the main window as little as it can.
    const QRect fixed = PlaceBeside(main, {816, 430}, {816, 430}, kScreen);
    EXPECT_TRUE(kScreen.contains(fixed));
    EXPECT_EQ(fixed, QRect(113, 338, 816, 430));
    // Larger than the screen: its top left corner on the screen.
    EXPECT_EQ(PlaceBeside(main, {2000, 1000}, {2000, 1000}, kScreen).topLeft(), QPoint(0, 0));
}

TEST(WindowPlace, AStoredPlaceIsReadBackAndCheckedAgainstTheScreens)
{
    EXPECT_EQ(ReadPlace(PlaceText({-20, 350})), QPoint(-20, 350));
    EXPECT_EQ(ReadPlace(" 900   40 "), QPoint(900, 40));
    for (const char* bad : {"", "900", "900 40 1", "9x0 40", "900,40", "a b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ReadPlace(bad));
    }
    const QList<QRect> two{kScreen, QRect(1366, 0, 1920, 1080)};
    EXPECT_TRUE(LiesOnAScreen({878, 120}, {488, 353}, two));
    EXPECT_TRUE(LiesOnAScreen({1400, 600}, {488, 353}, two));    // on the second screen
    EXPECT_FALSE(LiesOnAScreen({1200, 120}, {488, 353}, two));   // across both
    EXPECT_FALSE(LiesOnAScreen({1200, 120}, {488, 353}, {kScreen}));   // the second screen gone
    EXPECT_FALSE(LiesOnAScreen({-5, 0}, {100, 100}, two));
}
