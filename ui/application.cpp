#include "ui/application.h"

#include "appinfo.h"
#include "ui/errors.h"
#include "ui/title.h"

namespace kenmei {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Release();
    // Not the display name: Qt would add that to the main window's caption.
    SetApplicationTitle(applicationFilePath());
    setApplicationName(ApplicationTitle());
    // Taskbars on X11 and Wayland match the window to the installed desktop entry by this name.
    setDesktopFileName(QStringLiteral(KENMEI_APP_ID));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    ShowingErrors([&] { result = QApplication::notify(receiver, event); });
    return result;
}

}  // namespace kenmei
