// The baseline of the benchmarks: the floor that Qt itself sets. A bare Qt
// Widgets window of 913 x 665 holding one label with a Japanese text and one
// push button, nothing else. For the tick figures it counts down in the label
// every 100 ms, but only when the benchmark driver asks for ticks.

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

#include "bench/probe.h"

namespace {

constexpr QSize kWindowSize{913, 665};

// Rewrites the label every tick of a 100 ms precise timer, 30 seconds round.
class Countdown : public QObject {
  public:
    explicit Countdown(QLabel* label) : label_(label) {}

    void Start() {
        if (id_ != 0) {
            killTimer(id_);
        }
        left_ = 300;
        id_ = startTimer(100, Qt::PreciseTimer);
        Show();
    }
    int Id() const { return id_; }

  protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != id_) {
            return;
        }
        if (--left_ <= 0) {
            left_ = 300;
        }
        Show();
    }

  private:
    void Show() { label_->setText(QString::fromUtf8("残り %1 秒").arg(left_ / 10.0, 4, 'f', 1)); }

    QLabel* label_;
    int id_ = 0;
    int left_ = 300;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Placed by hand, as Kenmei places its controls.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    auto* label = new QLabel(QString::fromUtf8("都道府県の形を当ててください"), &window);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(306, 300, 300, 25);
    auto* button = new QPushButton(QString::fromUtf8("開始"), &window);
    button->setGeometry(419, 340, 75, 25);
    window.resize(kWindowSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        window.move(desktop.x() + (desktop.width() - kWindowSize.width()) / 2,
                    desktop.y() + (desktop.height() - kWindowSize.height()) / 2);
    }

    Countdown countdown(label);
    kenmei::bench::Subject subject;
    subject.window = &window;
    subject.ticker = &countdown;
    subject.tickerId = [&countdown] { return countdown.Id(); };
    subject.startTicking = [&countdown] { countdown.Start(); };
    subject.keepTicking = [] {};
    subject.changing = [label, &window] { return kenmei::bench::RegionIn(label, &window); };
    kenmei::bench::AttachProbe(subject, argc, argv);

    window.show();
    return app.exec();
}
