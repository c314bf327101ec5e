#pragma once

class QWindow;

namespace kenmei {

// Tells the Wayland compositor that `box`, a window shown over the window it
// belongs to, is a modal dialog of that window, each time it shows and until
// it hides. Qt 6.4 cannot tell it so. GNOME's mutter 43 learns it through
// GNOME's own protocol, gtk_shell1: it then gives the box the keyboard when
// the window under it is clicked, and places the box over that window. Does
// nothing on a compositor that offers no gtk_shell1, where Qt tells the
// compositor itself (Qt 6.8 and later through xdg_wm_dialog_v1), and in a
// build without Wayland.
#ifdef KENMEI_WAYLAND_DIALOG
void TellCompositorModal(QWindow* box);
#else
inline void TellCompositorModal(QWindow*) {}
#endif

}  // namespace kenmei
