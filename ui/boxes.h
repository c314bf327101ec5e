#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace kenmei {

// The error box's text: a "." is added when the message is not empty and its
// last character's code is above that of ".".
QString ErrorText(const QString& message);

// The reveal message: caption the application title, no icon, one "OK"
// button that is both default and escape, centred on the screen,
// application-modal. `closed` runs once the player has closed it. Where boxes
// wait (the desktop), it has run when this returns; in the browser this
// returns at once and `closed` runs later, as an event handler. `spoken` is
// what a screen reader reads for the text, by default the text without the
// list's padding.
void ShowRevealBox(const QString& text, std::function<void()> closed = {},
                   const QString& spoken = {});

// The error box: caption the application title, the critical icon, one "OK".
// Returns once it is closed where boxes wait, at once in the browser.
void ShowErrorBox(const QString& message);

// Shows the error box for `error`: the exception's own text, or no text for
// an exception that is not a std::exception.
void ShowErrorBoxFor(const std::exception_ptr& error);

// Runs `work`; an exception that escapes it is shown in the error box and the
// program goes on. False when there was one.
template <typename Work>
bool ShowingErrors(Work&& work) {
    try {
        work();
        return true;
    } catch (...) {
        ShowErrorBoxFor(std::current_exception());
        return false;
    }
}

// Runs an event handler; an exception that escapes it is shown in the error
// box and the program goes on.
void RunHandler(const std::function<void()>& handler);

// Whether `object` is a message box or a part of one (its text, its button),
// also where the box is drawn inside the window it belongs to.
bool InsideMessageBox(const QObject* object);

// Sent, synchronously, to every visible top-level window once a message box
// has closed and before the code that asked for the box goes on.
inline constexpr QEvent::Type kBoxClosedEvent = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace kenmei
