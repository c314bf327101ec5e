// The benchmarks' floor in the browser: the least a Qt program does that
// moves a 200 x 200 picture 2 pixels to the right every 100 ms over a plain
// window, built like the program. What it costs, any Qt window on the page
// costs; the program is measured against it.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

int main(int argc, char** argv) {
    // As in the program: main returns while the page goes on, and its stack
    // is not kept, so what runs lives elsewhere.
    static int count = argc;
    new QApplication(count, argv);
    auto& window = *new QWidget;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 255));
    window.setPalette(palette);

    QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(40, 40, 120, 120, Qt::black);
    auto* view = new QLabel(&window);
    view->setPixmap(QPixmap::fromImage(picture));
    view->setGeometry(0, 20, 200, 200);

    auto* timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, view,
                     [view] { view->move((view->x() + 2) % 600, view->y()); });
    timer->start(100);
    window.show();
    return QApplication::exec();
}
