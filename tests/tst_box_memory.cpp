// The message boxes on a real X server: Xvfb, started by this test on a
// display of its own, and Qt's xcb platform, where a box hands its window icon
// to the X server. Opening and closing boxes must not make the heap grow; a
// box that made a fresh icon would leave one pixmap-cache entry behind each
// time. Skipped (exit status 77) where Xvfb is not installed.
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/boxcloser.h"
#include "ui/application.h"
#include "ui/boxes.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (sanitizer/allocator_interface.h, which not
// every compiler installs).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the program holds on its heap now.
long long HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in the sanitizer's quarantine: count live ones only.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// Opens and closes `count` boxes of one kind, each closed as soon as it is up.
void OpenAndClose(const QString& kind, int count) {
    const ModalBoxCloser closer(ModalBoxCloser::CloseBox, 0);
    for (int i = 0; i < count; ++i) {
        if (kind == QLatin1String("reveal")) {
            kenmei::ShowRevealBox(QString::fromUtf8("01 北 海 道 でした"));
        } else {
            kenmei::ShowErrorBox(QString::fromUtf8("タイマーを取得できません"));
        }
    }
}

}  // namespace

class BoxMemory : public QObject {
    Q_OBJECT

  private slots:
    void heapStaysFlat_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("reveal box") << QStringLiteral("reveal");
        QTest::newRow("error box") << QStringLiteral("error");
    }

    void heapStaysFlat() {
        QFETCH(QString, kind);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The first boxes make what every later box shares (fonts, styles,
        // the X connection's tables), which takes a while to settle.
        OpenAndClose(kind, 100);
        const long long before = HeapInUse();
        constexpr int kBoxes = 200;
        OpenAndClose(kind, kBoxes);
        const long long grown = HeapInUse() - before;
        // A box that left even one 16 x 16 icon behind would add 1 KiB each.
        qInfo("heap after %d more boxes: %+lld bytes", kBoxes, grown);
        QVERIFY2(
            grown < kBoxes * 512,
            qPrintable(
                QStringLiteral("the heap grew by %1 bytes over %2 boxes").arg(grown).arg(kBoxes)));
    }
};

namespace {

pid_t g_server = -1;

void StopServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = -1;
    }
}

// Starts Xvfb on a display it picks itself; the display's name, or "". The
// server dies with this test, however the test ends (an abort, CTest's
// timeout): the kernel sends it SIGKILL when its parent goes.
std::string StartServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t parent = getpid();
    g_server = fork();
    if (g_server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);  // the test ended before the signal was set
        }
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        std::freopen("/dev/null", "w", stderr);
        // Started as the other tests start theirs; the script becomes the server.
        execl(KENMEI_XVFB, KENMEI_XVFB, fd.c_str(), "1280x1024", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd in{fds[0], POLLIN, 0};
    while (g_server > 0 && poll(&in, 1, 20'000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string display = StartServer();
    if (display.empty()) {
        StopServer();
        std::printf("SKIPPED: Xvfb did not start (Debian package xvfb)\n");
        return 77;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus: the test needs none, and libdbus would look for one.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int result = 0;
    {
        kenmei::TApplication app(argc, argv);
        BoxMemory test;
        result = QTest::qExec(&test, argc, argv);
    }
    StopServer();
    return result;
}

#include "tst_box_memory.moc"
