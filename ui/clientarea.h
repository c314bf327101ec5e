#pragma once

#include <QWidget>

namespace kenmei {

// The client area's ground. It is painted, not set in the palette, so that the
// bottom bar and its buttons keep the desktop's own colours.
class TClientArea : public QWidget {
  public:
    TClientArea();

    // The extent of the contents: the scroll area gives the client area at
    // least this size, and asks for it each time it lays itself out.
    QSize minimumSizeHint() const override { return extent_; }
    void SetExtent(QSize extent) { extent_ = extent; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize extent_{0, 0};
};

}  // namespace kenmei
