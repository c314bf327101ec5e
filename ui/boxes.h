#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kenmei {

// The reveal message: caption the application title, no icon, one "OK"
// button that is both default and escape, centred on the screen,
// application-modal. Returns once the player has closed it, after `closed`
// has run. `spoken` is what a screen reader reads for the text, by default
// the text without the list's padding.
void ShowRevealBox(const QString& text, std::function<void()> closed = {},
                   const QString& spoken = {});

// The error box: caption the application title, the critical icon, one "OK",
// the text ErrorText(message). Returns once it is closed.
void ShowErrorBox(const QString& message);

// Whether `object` is a message box or a part of one (its text, its button),
// also where the box is drawn inside the window it belongs to.
bool InsideMessageBox(const QObject* object);

}  // namespace kenmei
