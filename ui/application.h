#pragma once

#include <QApplication>

#include "ui/messages.h"

namespace kenmei {

// The application object: it holds Qt's messages while it connects to the
// window system, names the run (ApplicationTitle), and catches what escapes
// any event handler at the point where Qt dispatches the event, showing it in
// the error box.
class TApplication : private StartupMessages, public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kenmei
