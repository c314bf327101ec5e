// Watches one pixel of the X screen from outside the measured program and
// prints the moment it first changes: the outside check of the start-up figure.
//
//   kenmei_screenwatch X Y
//   -> ready rgb=RRGGBB               once it has read the pixel as it is
//   -> seen at=NS rgb=RRGGBB          when it changes (CLOCK_MONOTONIC)
//   -> timeout                        after 30 s without a change

#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long Wall() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s X Y\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::printf("error no-screen\n");
        return 1;
    }
    auto pixel = [&] { return screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFF; };
    const unsigned first = pixel();
    std::printf("ready rgb=%06x\n", first);
    std::fflush(stdout);
    const long long deadline = Wall() + 30'000'000'000LL;
    while (Wall() < deadline) {
        const unsigned now = pixel();
        if (now != first) {
            const long long at = Wall();
            std::printf("seen at=%lld rgb=%06x\n", at, now);
            std::fflush(stdout);
            return 0;
        }
        usleep(200);
    }
    std::printf("timeout\n");
    return 1;
}
