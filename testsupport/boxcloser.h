// Closes the program's message boxes for the code that plays the window with
// no person at it: the Qt tests and the benchmark's build of the program. It
// lives beside tests/ and bench/, not in either, so that both include it and
// neither reaches into the other; nothing that ships includes it.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>

// While it lives, looks every `intervalMs` milliseconds for a message box up
// as the application's modal window, and hands each box once to `handle`,
// which closes it (by default as the title bar's close box does).
class ModalBoxCloser : public QObject {
  public:
    using Handler = std::function<void(QMessageBox&)>;

    explicit ModalBoxCloser(Handler handle = CloseBox, int intervalMs = 5)
        : handle_(std::move(handle)) {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }

    static void CloseBox(QMessageBox& box) { box.close(); }

    // The box that is up: the application's modal window, or a box drawn
    // inside its window where the window system cannot be told that a box
    // is modal (the one made last).
    static QMessageBox* BoxUp() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            return box;
        }
        QMessageBox* inside = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
                if (box->isVisible() && !box->isWindow()) {
                    inside = box;
                }
            }
        }
        return inside;
    }

  private:
    void Poll() {
        QMessageBox* box = BoxUp();
        if (!box || !box->isVisible() || box == last_) {
            return;
        }
        last_ = box;
        handle_(*box);
    }

    Handler handle_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
};
