#pragma once

#include <QEvent>

namespace kenmei {

// Sent, synchronously, to every visible top-level window once a message box
// has closed and before the code that asked for the box goes on.
inline constexpr QEvent::Type kBoxClosedEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// A message box has closed: the windows under it become active again, however
// it was closed, before the code that waited for it goes on. Sends
// kBoxClosedEvent to every visible top-level window.
void SendBoxClosed();

}  // namespace kenmei
