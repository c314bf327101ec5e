#pragma once

#include <QWidget>

namespace kenmei {

// The client area's ground. It is painted, not set in the palette, so that the
// bottom bar and its buttons keep the desktop's own colours.
class TClientArea : public QWidget {
  public:
    TClientArea();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kenmei
