#pragma once

#include <QString>

namespace kenmei {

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
