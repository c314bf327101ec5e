#include "ui/titlebar.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

#include "ui/platform.h"

namespace kenmei {

int TitleBarWidth(const QString& title) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int wanted = metrics.horizontalAdvance(title) + 6 * metrics.height() + 24;
    return Platform().toolkitDrawsTitleBars ? std::max(wanted, ToolkitTitleBarWidth(title))
                                            : wanted;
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
