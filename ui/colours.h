#pragma once

#include <QColor>
#include <QPalette>
#include <initializer_list>

namespace kenmei {

class TLabel;
class TRadioGroup;

// The window's fixed colours: the aqua ground with the red instructions, the
// lime and light green status fields and choice list.
inline const QColor kAqua(0, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kLightGreen(128, 255, 128);
inline const QColor kRed(255, 0, 0);

// The colour for text on a fixed `ground`: the desktop's text colour where it
// contrasts with the ground at least 4.5 : 1, black otherwise.
QColor TextColourOn(const QColor& ground, const QColor& desktopText);

// The desktop's text colour where it reads on a fixed ground, black where a
// dark desktop theme makes it light: for the status fields, each on its own
// ground, and for the choice list, whose ground is lime.
void FollowDesktopText(const QPalette& desktop, std::initializer_list<TLabel*> fields,
                       TRadioGroup* list);

}  // namespace kenmei
