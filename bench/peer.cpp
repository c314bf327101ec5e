// The moving-image peer of the on-screen tick figure: a bare Qt Widgets window
// of 913 x 665 in which a 200 x 200 picture moves 2 pixels to the right every
// 100 ms on a precise timer, back to the left edge at the right end. It moves
// only when the benchmark driver asks for ticks.

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

#include "bench/probe.h"

namespace {

constexpr QSize kWindowSize{913, 665};
constexpr int kImageSide = 200;
constexpr int kStep = 2;

// Black shape on white, like a silhouette.
QPixmap Picture() {
    QPixmap picture(kImageSide, kImageSide);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(30, 50, 140, 100));
    return picture;
}

class Mover : public QObject {
  public:
    explicit Mover(QWidget* image) : image_(image) {}

    void Start() {
        if (id_ == 0) {
            id_ = startTimer(100, Qt::PreciseTimer);
        }
    }
    int Id() const { return id_; }

  protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != id_) {
            return;
        }
        int x = image_->x() + kStep;
        if (x + kImageSide > kWindowSize.width()) {
            x = 0;
        }
        image_->move(x, image_->y());
    }

  private:
    QWidget* image_;
    int id_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Peer"));
    auto* image = new QLabel(&window);
    image->setPixmap(Picture());
    image->setGeometry(0, 124, kImageSide, kImageSide);
    window.resize(kWindowSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        window.move(desktop.x() + (desktop.width() - kWindowSize.width()) / 2,
                    desktop.y() + (desktop.height() - kWindowSize.height()) / 2);
    }

    Mover mover(image);
    kenmei::bench::Subject subject;
    subject.window = &window;
    subject.ticker = &mover;
    subject.tickerId = [&mover] { return mover.Id(); };
    subject.startTicking = [&mover] { mover.Start(); };
    subject.keepTicking = [] {};
    subject.changing = [image, &window] { return kenmei::bench::RegionIn(image, &window); };
    kenmei::bench::AttachProbe(subject, argc, argv);

    window.show();
    return app.exec();
}
