#pragma once

#include <QWidget>

namespace kenmei {

// One text for assistive technology that nothing on screen shows: an
// invisible notification of the window, named by its text.
class TNotice : public QWidget {
    Q_OBJECT

  public:
    explicit TNotice(QWidget* window, int number);
};

}  // namespace kenmei
