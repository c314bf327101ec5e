#include "ui/platform.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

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
    } else if (platform == u"wasm") {
        // The browser: the page holds the window at its own size, without a
        // frame, and the boxes stand where Qt's compositor puts them on the
        // page; no nested event loop, and no program end.
        rules.placesWindows = false;
        rules.boxesWait = false;
        rules.quitEndsProgram = false;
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

bool IsIdlePlatformMessage(const char* category, const QString& text) {
    return category && qstrcmp(category, "qt.qpa.wayland.textinput") == 0 &&
           text.contains(QLatin1String("zwp_text_input_v3_leave")) &&
           text.contains(QLatin1String("Got leave event for surface 0x0 "));
}

QMargins DrawnFrame(const QMargins& reported) {
    constexpr int kWidestBorder = 16;
    if (reported.left() > kWidestBorder || reported.right() > kWidestBorder ||
        reported.bottom() > kWidestBorder) {
        return {};
    }
    return reported;
}

int TitleBarWidth(const QString& title) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int wanted = metrics.horizontalAdvance(title) + 6 * metrics.height() + 24;
    return Rules().toolkitDrawsTitleBars ? std::max(wanted, ToolkitTitleBarWidth(title)) : wanted;
}

int ToolkitTitleBarWidth(const QString& title) {
    // Qt's Wayland title bar: 3 px borders, a 22 px icon after 5 px on the
    // left, three 18 px buttons 5 px apart and 8 px from the right edge, the
    // title in the application font at 14 px.
    constexpr int kBorder = 3;
    constexpr int kLeftCut = kBorder + 5 + 22 + 5;
    constexpr int kRightCut = 8 + 3 * 18 + 2 * 5 + 5;
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    const int titleWidth = QFontMetrics(font).horizontalAdvance(title);
    // The title is centred, so both sides need the larger cut; a few pixels
    // spare for the bar's own rounding.
    return titleWidth + 2 * std::max(kLeftCut, kRightCut) - 2 * kBorder + 8;
}

}  // namespace kenmei
