#include "ui/platform.h"

#include <QGuiApplication>

namespace kenmei {

WindowRules WindowRulesFor(QStringView platform, const QVersionNumber& toolkit) {
    WindowRules rules;
    if (platform.startsWith(u"wayland")) {
        // Native Wayland: the compositor places windows and hands activation
        // back; without server-side decorations Qt draws the title bars. Qt
        // 6.4 cannot tell the compositor that a box is modal: mutter 43 gives
        // the keyboard to the clicked window, refuses it back after a click
        // released at once, and places the box as an ordinary window, so the
        // boxes are drawn inside the main window. With Qt 6.8 mutter 48 and
        // KWin 6.3 centre a box over its window; the box asks for the
        // keyboard back where a click on the window took it. The plugin's
        // teardown can hang: the program leaves without.
        rules.placesWindows = false;
        rules.asksForActivation = false;
        rules.toolkitDrawsTitleBars = true;
        rules.boxesInsideWindow = toolkit < QVersionNumber(6, 8);
        rules.boxReclaimsKeyboard = !rules.boxesInsideWindow;
        rules.leavesWithoutTeardown = true;
    } else if (platform == u"xcb") {
        // X11, XWayland included: the program places its windows; a window
        // manager reports the frame late, or never (then the client keeps its
        // own size).
        rules.frameComesLate = true;
    }
    // Windows and macOS report the frame as the window shows, and the
    // offscreen platform has none.
    return rules;
}

namespace {

WindowRules& Rules() {
    static WindowRules rules = WindowRulesFor(QGuiApplication::platformName());
    return rules;
}

}  // namespace

const WindowRules& Platform() {
    return Rules();
}

void OverridePlatform(const WindowRules& rules) {
    Rules() = rules;
}

}  // namespace kenmei
