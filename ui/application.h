#pragma once

#include <QApplication>
#include <QEvent>
#include <QString>
#include <functional>

namespace kenmei {

// The application title, from the program file's path: the folders are
// dropped, the name is cut before its first ".", and every character after
// the first is made lower case. Program files on Linux are lower case by
// custom, so the first character is made upper case ("kenmei" reads "Kenmei").
QString ApplicationTitle(const QString& programPath);

// This run's application title, the caption of every message box.
QString ApplicationTitle();

// The error box's text: a "." is added when the message is not empty and its
// last character's code is above that of ".".
QString ErrorText(const QString& message);

// The reveal message: caption the application title, no icon, one "OK"
// button that is both default and escape, centred on the screen,
// application-modal. `closed` runs once the player has closed it. Where boxes
// wait (the desktop), it has run when this returns; in the browser this
// returns at once and `closed` runs later, as an event handler.
void ShowRevealBox(const QString& text, std::function<void()> closed = {});

// The error box: caption the application title, the critical icon, one "OK".
// Returns once it is closed where boxes wait, at once in the browser.
void ShowErrorBox(const QString& message);

// Sent, synchronously, to every visible top-level window once a message box
// has closed and before the code that asked for the box goes on.
inline constexpr QEvent::Type kBoxClosedEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Runs an event handler; an exception that escapes it is shown in the error
// box and the program goes on.
void RunHandler(const std::function<void()>& handler);

namespace detail {

// Holds Qt's messages while the application object connects to the window
// system. Should that fail, the program prints one line on standard error and
// ends with exit code 1, where Qt would abort.
class StartupMessages {
  protected:
    StartupMessages();
    // Start-up went through: passes on what was held and gives Qt its own
    // message handler back.
    void Release();
};

}  // namespace detail

// The application object: it also catches what escapes any event handler at
// the point where Qt dispatches the event.
class TApplication : private detail::StartupMessages, public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kenmei
