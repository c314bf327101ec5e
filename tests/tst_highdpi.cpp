#include <QTest>

#include "windowfixture.h"

// Run at a device pixel ratio other than 1 (QT_SCALE_FACTOR): the layout keeps
// its device-independent geometry and the silhouette is drawn by pixel
// repetition, with no blended edge pixels.
class TestHighDpi : public QObject {
    Q_OBJECT

  private slots:
    void silhouetteStaysCrisp() {
        WindowFixture f;
        const qreal ratio = f.form->devicePixelRatioF();
        QVERIFY2(ratio > 1.0, "run with QT_SCALE_FACTOR above 1");
        QCOMPARE(f.form->RadioGroupKenmei()->Choice(47)->geometry(), QRect(778, 138, 110, 24));

        // A taller window leaves plain background below the instruction text
        // (text 238..448, choice list from 686): the whole view stands on it.
        f.form->resize(897, 900);
        f.form->SeedDraws(1);
        f.ClickButton(f.form->ButtonBegin());
        f.form->ImageOne()->move(600, 460);
        QCoreApplication::processEvents();
        const QImage shot = f.form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.width(), qRound(f.form->width() * ratio));

        const QRect area(qCeil(600 * ratio), qCeil(460 * ratio), qFloor(200 * ratio),
                         qFloor(200 * ratio));
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
                QVERIFY2(p == 0x000000 || p == 0x00FFFF,
                         qPrintable(QStringLiteral("blended pixel %1 at %2,%3")
                                        .arg(p, 6, 16, QLatin1Char('0'))
                                        .arg(x)
                                        .arg(y)));
                black += p == 0 ? 1 : 0;
            }
        }
        QVERIFY(black > 0);
    }
};

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
