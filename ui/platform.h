#pragma once

#include <QLibraryInfo>
#include <QStringView>
#include <QVersionNumber>

namespace kenmei {

// What the window system lets the program do with its windows. Everything the
// window and the message boxes do differently from one desktop to another is
// decided here, and nowhere else.
struct WindowRules {
    // The program may put its windows where it likes: the main window centred
    // on the desktop, the boxes on the screen. A Wayland compositor places
    // every window itself and ignores what the client asks.
    bool placesWindows = true;
    // The frame around a window becomes known only once the window manager
    // has taken the window, and nothing says when (X11): the message box
    // looks for it a while after it shows. Elsewhere the frame is known when
    // the window shows, or never.
    bool frameComesLate = false;
    // The program may ask for its window to be made active when a box over it
    // closes. A Wayland compositor hands activation back by itself, and a
    // request without its activation protocol is refused with a warning.
    bool asksForActivation = true;
    // The toolkit draws the title bars itself (a Wayland compositor without
    // server-side decorations): a box must be wide enough for Qt's own
    // title bar, with its icon and its three buttons, to show the caption.
    bool toolkitDrawsTitleBars = false;
    // A click on a window that a box blocks may take the keyboard to that
    // window (a Wayland compositor that is not told the box is modal, as Qt
    // 6.4 cannot tell it, gives the keyboard to whatever is clicked): the box
    // then asks for the keyboard back, so that its keys keep reaching it.
    bool boxReclaimsKeyboard = false;
    // Once the message loop has ended the program leaves at once, without
    // taking the toolkit down. Qt's Wayland plugin (6.4) can wait forever as
    // it disconnects: it waits for its event thread, which waits in turn for
    // a read that the main thread had prepared and will never make. The
    // program keeps nothing, so nothing is lost; the compositor frees what
    // the connection held.
    bool leavesWithoutTeardown = false;
    // The window system cannot be told that a box is modal, and then may
    // give the keyboard to the window beneath on a click and place the box
    // as an ordinary window (Wayland with Qt before 6.8: mutter 43): the box
    // is drawn inside the main window, over its client area, and takes
    // every input meant for the window while it is up.
    bool boxesInsideWindow = false;
};

// The rules of the platform plugin called `platform` ("xcb", "wayland",
// "windows", "cocoa", "offscreen", ...) of the Qt release `toolkit`
// (by default the one the program runs on).
WindowRules WindowRulesFor(QStringView platform,
                           const QVersionNumber& toolkit = QLibraryInfo::version());

// The rules of the platform this run is on.
const WindowRules& Platform();

// Makes the window and the boxes follow other rules from now on (tests).
void OverridePlatform(const WindowRules& rules);

}  // namespace kenmei
