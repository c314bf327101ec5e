// The message boxes on a real X server: Xvfb, started by this test on a
// display of its own, and Qt's xcb platform, where a box hands its window icon
// to the X server. Opening and closing boxes must not make the heap grow; a
// box that made a fresh icon would leave one pixmap-cache entry behind each
// time. Skipped (exit status 77) where Xvfb is not installed.
#include <malloc.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "testsupport/boxcloser.h"
#include "testsupport/xvfb.h"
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

int main(int argc, char** argv) {
    VirtualX server;
    if (!server.Start(KENMEI_XVFB, "1280x1024")) {
        server.Stop();
        std::printf("SKIPPED: Xvfb did not start (Debian package xvfb)\n");
        return 77;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus: the test needs none, and libdbus would look for one.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int result = 0;
    {
        kenmei::TApplication app(argc, argv);
        BoxMemory test;
        result = QTest::qExec(&test, argc, argv);
    }
    server.Stop();
    return result;
}

#include "tst_box_memory.moc"
