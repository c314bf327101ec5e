// The name under which the program tells the desktop which menu entry is its
// own (Qt's desktop file name, the app id on Wayland) is the file name of the
// entry that an installed Kenmei puts into share/applications.
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include "ui/application.h"

class TestDesktopEntry : public QObject {
    Q_OBJECT

  private slots:
    void desktopFileNameIsTheEntrysName() {
        const QFileInfo entry(QStringLiteral(KENMEI_DESKTOP_ENTRY));
        QVERIFY2(entry.exists(), qPrintable(entry.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), entry.fileName());
    }
};

int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestDesktopEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_entry.moc"
