#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

class QWidget;

namespace kenmei {

class TNotice;

// Speaks texts to a screen reader without showing anything: each text is
// shown to assistive technology as a notification of the window. The
// notifications take turns, so that a screen reader that comes to one a
// little later (it reads the name when it handles the event) still reads the
// text that it was shown with.
class TAnnouncer : public QObject {
  public:
    explicit TAnnouncer(QWidget* window);

    void Announce(const QString& text);

    // The last texts announced, oldest first (tests).
    const QStringList& Announced() const { return announced_; }

  private:
    std::vector<TNotice*> notices_;
    std::size_t next_ = 0;
    QStringList announced_;
};

}  // namespace kenmei
