// What the window manager is told about a window's frame: a title and a
// border, and only the buttons the window's flags ask for. The main window
// (fixed single border, no system menu, "Exit" its only way out) asks for
// none.

#include "support/gui_fixture.h"

#include "mainwin/window_frame.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <ostream>
#include <xcb/xcb.h>

using namespace mainwin;
using namespace mainwin::frame;
using namespace testsupport;

namespace mainwin {
void PrintTo(const FrameHints& h, std::ostream* os)
{
    *os << "{flags " << h.flags << ", functions " << h.functions << ", decorations " << h.decorations << "}";
}
} // namespace mainwin

namespace {

TEST(WindowFrame, HintsOfferOnlyTheButtonsTheFlagsAskFor)
{
    const Qt::WindowFlags bare = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        bool fixed;
        quint32 functions;
        quint32 decorations;
    };
    const Case cases[] = {
        {"fixed, no buttons (the main window)", bare, true, kMove, kBorder | kTitle},
        {"fixed, a close box (the channel editor)", bare | Qt::WindowCloseButtonHint, true, kMove | kClose,
         kBorder | kTitle},
        {"fixed, asking for every box", Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                            Qt::WindowCloseButtonHint,
         true, kMove | kMinimize | kClose, kBorder | kTitle | kMenu | kMinimizeBox},
        {"sizeable, asking for every box", Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                               Qt::WindowCloseButtonHint,
         false, kMove | kResize | kMinimize | kMaximize | kClose,
         kBorder | kResizeHandles | kTitle | kMenu | kMinimizeBox | kMaximizeBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameHints h = FrameHintsFor(c.flags, c.fixed);
        EXPECT_EQ(h.flags, kHasFunctions | kHasDecorations);
        EXPECT_EQ(h.functions, c.functions);
        EXPECT_EQ(h.decorations, c.decorations);
    }
}

// On a real X server (ctest runs this one again under Xvfb): the property
// the window manager reads when the window is mapped.
TEST(WindowFrame, TheMainWindowStatesItsFrameOnX11)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb") && x11;
    // The run under Xvfb must not pass by skipping.
    if (qEnvironmentVariableIsSet("TELVARO_TEST_X11")) {
        ASSERT_TRUE(onX11);
    }
    if (!onX11) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
    MainWindowHarness h;
    Form1& f = h.Build();
    f.show();
    QCoreApplication::processEvents();

    xcb_connection_t* c = x11->connection();
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(f.winId()), atom->atom, XCB_ATOM_ANY, 0, 5), nullptr);
    free(atom);
    ASSERT_NE(prop, nullptr);
    ASSERT_EQ(xcb_get_property_value_length(prop), 20);
    const auto* words = static_cast<const quint32*>(xcb_get_property_value(prop));
    const FrameHints stated{words[0], words[1], words[2], words[3], words[4]};
    free(prop);
    EXPECT_EQ(stated, (FrameHints{kHasFunctions | kHasDecorations, kMove, kBorder | kTitle, 0, 0}));
}

} // namespace
