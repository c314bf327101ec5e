#pragma once

#include <QString>
#include <exception>

namespace kenmei {

// The error box's text for an error's `message`: a "." is added when the
// message is not empty and its last character's code is above that of ".".
QString ErrorText(const QString& message);

// Shows the error box for `error`: the exception's own text, or no text for
// an exception that is not a std::exception.
void ShowErrorBoxFor(const std::exception_ptr& error);

// Runs `work` (an event handler, the dispatch of an event, the start-up); an
// exception that escapes it is shown in the error box and the program goes
// on. False when there was one.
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

}  // namespace kenmei
