#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include "ui/qtext.h"

#include "quiz/prefectures.h"
#include "ui/application.h"
#include "ui/texts.h"
#include "windowfixture.h"

using kenmei::TFormMain;

namespace {

// Rows of `image` within `rect` that hold a pixel of `color`.
std::vector<int> InkRows(const QImage& image, QRect rect, QColor color) {
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) == color) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

}  // namespace

class TestFormMain : public QObject {
    Q_OBJECT

  private slots:
    void init() { QCOMPARE(QApplication::topLevelWidgets().size() >= 0, true); }

    void controlsAtTheReferenceClientArea_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("ImageAll") << "ImageAll" << QRect(185, 24, 800, 507);
        QTest::newRow("LabelBack") << "LabelBack" << QRect(422, 0, 475, 413);
        QTest::newRow("ImageJapan") << "ImageJapan" << QRect(0, 0, 422, 413);
        QTest::newRow("ImageOne") << "ImageOne" << QRect(349, 114, 200, 200);
        QTest::newRow("PanelMain") << "PanelMain" << QRect(0, 581, 897, 46);
        QTest::newRow("LabelTen") << "LabelTen" << QRect(385, 11, 115, 25);
        QTest::newRow("LabelLimit") << "LabelLimit" << QRect(561, 11, 115, 25);
        QTest::newRow("LabelAtari") << "LabelAtari" << QRect(222, 10, 115, 25);
        QTest::newRow("ButtonClose") << "ButtonClose" << QRect(799, 12, 75, 25);
        QTest::newRow("ButtonBegin") << "ButtonBegin" << QRect(49, 10, 75, 25);
        QTest::newRow("RadioGroupKenmei") << "RadioGroupKenmei" << QRect(0, 413, 897, 168);
    }
    void controlsAtTheReferenceClientArea() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        WindowFixture f;
        QCOMPARE(f.form->viewport()->size(), kenmei::kReferenceClientSize);
        auto* control = f.form->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), rect);
    }

    void windowAndControlSettings() {
        WindowFixture f;
        TFormMain& form = *f.form;
        QCOMPARE(form.objectName(), QStringLiteral("FormMain"));
        // The outer size is fixed, but never larger than the screen's free
        // area (the offscreen screen is 800 pixels wide), and the framed
        // window lies inside that area.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(f.outerSize, kenmei::kOuterSize.boundedTo(available.size()));
        QVERIFY(available.contains(QRect(form.frameGeometry().topLeft(), f.outerSize)));
        QCOMPARE(form.windowTitle(), kenmei::QText(kenmei::texts::kWindowCaption));
        // Creation order is the stacking order.
        QStringList order;
        for (QObject* child : form.Client()->children()) {
            if (child->isWidgetType()) {
                order << child->objectName();
            }
        }
        QCOMPARE(order, (QStringList{"ImageAll", "LabelBack", "ImageJapan", "ImageOne", "PanelMain",
                                     "RadioGroupKenmei"}));
        QStringList onPanel;
        for (QObject* child : form.PanelMain()->children()) {
            onPanel << child->objectName();
        }
        QCOMPARE(onPanel, (QStringList{"LabelTen", "LabelLimit", "LabelAtari", "ButtonClose",
                                       "ButtonBegin"}));
        QVERIFY(!form.ImageAll()->isVisible());
        QCOMPARE(form.LabelBack()->Caption(), kenmei::QText(kenmei::texts::kInstructions));
        QCOMPARE(form.LabelTen()->Caption(), QStringLiteral("      点"));
        QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral("      秒"));
        QCOMPARE(form.LabelAtari()->Caption(), QStringLiteral("／"));
        QCOMPARE(form.ButtonBegin()->text(), QStringLiteral("開始 (&B)"));
        QCOMPARE(form.ButtonClose()->text(), QStringLiteral("終了 (&X)"));
        QVERIFY(!form.TimerTen()->Enabled());
        QCOMPARE(form.TimerTen()->Interval(), 100);
        QCOMPARE(form.RadioGroupKenmei()->ItemIndex(), -1);
        QVERIFY(form.ImageOne()->Picture().isNull());
        // The map is tinted before the window is first shown.
        const QImage& map = form.ImageJapan()->Picture().image();
        QCOMPARE(map.pixelColor(0, 439), QColor(Qt::white));
        bool yellow = false;
        for (int y = 1; y < 439 && !yellow; ++y) {
            for (int x = 1; x < 439 && !yellow; ++x) {
                yellow = map.pixelColor(x, y) == QColor(255, 255, 0);
            }
        }
        QVERIFY(yellow);
    }

    void choiceCells_data() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("cellWidth");
        QTest::newRow("reference") << 897 << 110;
        QTest::newRow("905 wide") << 905 << 111;
    }
    void choiceCells() {
        QFETCH(int, clientWidth);
        QFETCH(int, cellWidth);
        WindowFixture f;
        f.form->resize(clientWidth, 627);
        QCoreApplication::processEvents();
        kenmei::TRadioGroup* list = f.form->RadioGroupKenmei();
        QCOMPARE(list->width(), clientWidth);
        QCOMPARE(list->Count(), 48);
        for (int i = 0; i < 48; ++i) {
            const QRect expected(8 + (i / 6) * cellWidth, 18 + (i % 6) * 24, cellWidth, 24);
            QCOMPARE(list->Choice(i)->geometry(), expected);
            QCOMPARE(list->Choice(i)->text(), kenmei::QText(kenmei::PrefectureEntry(i)));
        }
        QVERIFY(list->Choice(0)->text().isEmpty());
    }

    void tallerClientArea() {
        WindowFixture f;
        f.form->resize(897, 727);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageJapan()->geometry(), QRect(0, 0, 422, 513));
        QCOMPARE(f.form->LabelBack()->geometry(), QRect(422, 0, 475, 513));
        QCOMPARE(f.form->RadioGroupKenmei()->geometry(), QRect(0, 513, 897, 168));
        QCOMPARE(f.form->PanelMain()->geometry(), QRect(0, 681, 897, 46));
        QCOMPARE(f.form->LabelBack()->BlockTop(), (513 - 210) / 2);
    }

    void scrollBarsFollowTheView() {
        WindowFixture f;
        f.form->resize(600, 627);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ContentsExtent(), QSize(549, 528));
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        f.ClickButton(f.form->ButtonBegin());
        f.Ticks(199);  // the view's right edge reaches 598
        QCoreApplication::processEvents();
        QVERIFY(!f.form->horizontalScrollBar()->isVisible());
        f.Ticks(51);  // and passes 600
        QCoreApplication::processEvents();
        QCOMPARE(f.form->ImageOne()->x(), 500);
        QVERIFY(f.form->horizontalScrollBar()->isVisible());
        QCOMPARE(f.form->Client()->width(), 700);
        QCOMPARE(f.form->RadioGroupKenmei()->width(), 700);
        // Lower than the view's bottom plus the bottom controls: a vertical bar.
        f.form->resize(897, 400);
        QCoreApplication::processEvents();
        QVERIFY(f.form->verticalScrollBar()->isVisible());
        QCOMPARE(f.form->PanelMain()->geometry().bottom() + 1, f.form->Client()->height());
    }

    void labelTextBlocks() {
        WindowFixture f;
        kenmei::TLabel* back = f.form->LabelBack();
        QCOMPARE(back->Lines().size(), 10);
        QCOMPARE(back->LineHeight(), 21);
        QCOMPARE(back->BlockTop(), 101);
        QCOMPARE(f.form->LabelTen()->BlockTop(), 3);
        QCOMPARE(f.form->LabelTen()->LineHeight(), 19);

        // What the label draws: the text lines at 101, 164, 206, 248, 290
        // (a line, two empty lines, then a line every second line).
        const QImage image = back->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<int> red = InkRows(image, image.rect(), QColor(255, 0, 0));
        QVERIFY(!red.empty());
        QVERIFY2(red.front() >= 101, qPrintable(QString::number(red.front())));
        for (int line : {0, 3, 5, 7, 9}) {
            const int top = 101 + 21 * line;
            const bool inked = std::any_of(red.begin(), red.end(),
                                           [&](int y) { return y >= top && y < top + 21; });
            QVERIFY2(inked, qPrintable(QStringLiteral("line %1").arg(line)));
        }
        for (int line : {1, 2, 4, 6, 8}) {
            const int top = 101 + 21 * line;
            // Empty lines hold no ink, apart from descenders of the line above.
            const bool inked = std::any_of(red.begin(), red.end(),
                                           [&](int y) { return y >= top + 4 && y < top + 21; });
            QVERIFY2(!inked, qPrintable(QStringLiteral("line %1").arg(line)));
        }
    }

    void timerStartsAFreshPeriodOnlyWhenTurnedOn() {
        kenmei::TTimer timer(nullptr, QStringLiteral("TimerTen"), 100);
        QStringList calls;
        int nextId = 1;
        timer.StartSystemTimer = [&](QObject*, int ms) {
            calls << QStringLiteral("start %1").arg(ms);
            return nextId++;
        };
        timer.StopSystemTimer = [&](QObject*, int id) {
            calls << QStringLiteral("stop %1").arg(id);
        };
        int ticks = 0;
        timer.OnTimer = [&] { ++ticks; };

        timer.SetEnabled(true);
        timer.SetEnabled(true);  // already on: the running period goes on
        QTimerEvent stale(99);
        QCoreApplication::sendEvent(&timer, &stale);
        QTimerEvent tick(1);
        QCoreApplication::sendEvent(&timer, &tick);
        timer.SetEnabled(false);
        QCoreApplication::sendEvent(&timer, &tick);  // no tick after it is off
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        QCOMPARE(calls, (QStringList{"start 100", "stop 1", "start 100"}));
        QCOMPARE(ticks, 1);

        timer.SetEnabled(false);
        timer.StartSystemTimer = [](QObject*, int) { return 0; };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, timer.SetEnabled(true));
        QVERIFY(timer.Enabled());
        QVERIFY(!timer.Running());
    }

    void titleDerivation_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("GAME.EXE") << "GAME.EXE"
                                  << "Game";
        QTest::newRow("the program") << "/usr/local/bin/kenmei"
                                     << "Kenmei";
        QTest::newRow("folders and dots") << "/opt/My.Games/QUIZ.v2.EXE"
                                          << "Quiz";
        QTest::newRow("backslashes") << "C:\\Games\\kenMEI.exe"
                                     << "Kenmei";
        QTest::newRow("one letter") << "/bin/q"
                                    << "Q";
        QTest::newRow("no name before the dot") << "/bin/.hidden"
                                                << "";
    }
    void titleDerivation() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(kenmei::ApplicationTitle(path), title);
    }

    void errorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("Japanese") << "タイマーを取得できません"
                                  << "タイマーを取得できません.";
        QTest::newRow("letter") << "Out of memory"
                                << "Out of memory.";
        QTest::newRow("ends in a dot") << "Done."
                                       << "Done.";
        QTest::newRow("ends in !") << "Stop!"
                                   << "Stop!";
        QTest::newRow("ends in -") << "a-"
                                   << "a-";
        QTest::newRow("ends in a digit") << "code 7"
                                         << "code 7.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(kenmei::ErrorText(message), text);
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
