#pragma once

#include <QLibraryInfo>
#include <QMargins>
#include <QString>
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
    // A box runs an event loop of its own and returns once it is closed. The
    // browser has no nested event loop: a box there returns at once, and the
    // code waiting for it runs when it closes.
    bool boxesWait = true;
    // Closing the main window ends the program. A page has nowhere to go when
    // its program ends: in the browser the program starts over instead, as a
    // freshly opened page would.
    bool quitEndsProgram = true;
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

// Where the program is built for the browser, its main returns while the
// program goes on: the message loop runs from the page's callbacks, and the
// stack that main ran on is not kept. What the running program uses must not
// live there.
#ifdef __EMSCRIPTEN__
inline constexpr bool kMainReturnsWhileRunning = true;
#else
inline constexpr bool kMainReturnsWhileRunning = false;
#endif

// The rules of the platform plugin called `platform` ("xcb", "wayland",
// "windows", "cocoa", "wasm", "offscreen", ...) of the Qt release `toolkit`
// (by default the one the program runs on).
WindowRules WindowRulesFor(QStringView platform,
                           const QVersionNumber& toolkit = QLibraryInfo::version());

// The rules of the platform this run is on.
const WindowRules& Platform();

// Whether a message of the platform plugin is one that says nothing to the
// player and is left off standard error. Only one is: as a box closes on
// Wayland, the compositor's text input leaves the box's surface after Qt has
// destroyed it, and Qt 6.8 warns that it left "surface 0x0" (mutter 48, once
// per box).
bool IsIdlePlatformMessage(const char* category, const QString& text);

// Makes the window and the boxes follow other rules from now on (tests).
void OverridePlatform(const WindowRules& rules);

// The part of a frame reported by the window manager that it draws. Some
// (weston's, for X11 programs) count the shadow around the frame in, and
// the program cannot tell how much of it is drawn: a frame wider than any
// drawn border on the sides or the bottom is taken as unknown (null), and the
// window keeps its client size.
QMargins DrawnFrame(const QMargins& reported);

// The width a box needs for its title bar to show `title` in full with its
// close box: the window system draws the caption in a font of its own, often
// bold; where Qt draws the title bar (ToolkitTitleBarWidth), room for its icon
// and buttons too.
int TitleBarWidth(const QString& title);

// The width a box needs for Qt's own title bar on Wayland to show `title` in
// full: the bar centres the title over the whole width and cuts it where the
// icon stands on the left and the three buttons on the right.
int ToolkitTitleBarWidth(const QString& title);

}  // namespace kenmei
