// The window and its boxes under the browser's rules, on the offscreen
// platform: boxes that return at once and let the game go on when they close,
// an error there shown in the error box, and a closed window that gives way
// to a fresh one instead of ending the program.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "common/texts.h"
#include "ui/application.h"
#include "ui/formmain.h"
#include "ui/platform.h"
#include "ui/startup.h"
#include "windowfixture.h"

namespace {

// The box that is up now, if any.
QMessageBox* BoxUp(const QString& name) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->objectName() == name ? box : nullptr;
}

// The browser's rules for as long as it lives.
struct BrowserRules {
    kenmei::WindowRules before = kenmei::Platform();
    BrowserRules() { kenmei::OverridePlatform(kenmei::WindowRulesFor(u"wasm")); }
    ~BrowserRules() { kenmei::OverridePlatform(before); }
};

}  // namespace

class TestBrowserRules : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(!kenmei::WindowRulesFor(u"wasm").boxesWait); }

    // A wrong answer shows the box and returns; the game waits, with the timer
    // off, until the box is closed, however it is closed, and then goes on.
    void revealBoxDoesNotWait_data() {
        QTest::addColumn<int>("closeKey");
        QTest::newRow("OK clicked") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void revealBoxDoesNotWait() {
        QFETCH(int, closeKey);
        BrowserRules rules;
        WindowFixture f;
        f.ClickButton(f.form->ButtonBegin());
        f.Ticks(5);
        f.ClickChoice(0);  // entry 0 is always wrong
        QMessageBox* box = BoxUp(QStringLiteral("RevealBox"));
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), kenmei::ApplicationTitle());
        QCOMPARE(f.form->LabelAtari()->Caption(), QStringLiteral(" 0／ 0"));
        QVERIFY(!f.form->TimerTen()->Running());
        QVERIFY(!f.Tick());
        // The window is blocked while the box is up: a click as the window
        // system delivers it does not reach the choice list.
        QWidget* three = f.form->RadioGroupKenmei()->Choice(3);
        QTest::mouseClick(f.form->windowHandle(), Qt::LeftButton, {},
                          three->mapTo(f.form.get(), three->rect().center()));
        QCoreApplication::processEvents();
        QCOMPARE(f.form->RadioGroupKenmei()->ItemIndex(), 0);
        QCOMPARE(int(f.form->Game().QuestionCount()), 1);

        if (closeKey) {
            QTest::keyClick(box->windowHandle(), Qt::Key(closeKey));
        } else {
            box->defaultButton()->click();
        }
        QTRY_VERIFY(!BoxUp(QStringLiteral("RevealBox")));
        QCOMPARE(f.form->LabelAtari()->Caption(), QStringLiteral(" 0／ 1"));
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        QCOMPARE(f.form->RadioGroupKenmei()->ItemIndex(), -1);
        QVERIFY(f.form->TimerTen()->Running());
        QCOMPARE(f.form->LabelLimit()->Caption(), QStringLiteral(" 30.0 秒"));
    }

    // What goes wrong as the game goes on after the box is shown in the error
    // box, and the window goes on: the question is posed, and a choice still
    // judges it.
    void errorAfterTheBoxShowsTheErrorBox() {
        BrowserRules rules;
        WindowFixture f;
        int timerStarts = 0;
        f.form->FaultHook = [&](std::string_view name) {
            if (name == "SetTimerEnabled" && f.form->TimerTen()->Running() == false &&
                ++timerStarts == 2) {
                throw std::runtime_error(std::string(kenmei::texts::kTimerError));
            }
        };
        f.ClickButton(f.form->ButtonBegin());
        f.ClickChoice(0);
        QMessageBox* reveal = BoxUp(QStringLiteral("RevealBox"));
        QVERIFY(reveal);
        reveal->defaultButton()->click();
        QTRY_VERIFY(BoxUp(QStringLiteral("ErrorBox")));
        QMessageBox* error = BoxUp(QStringLiteral("ErrorBox"));
        QCOMPARE(error->text(), kenmei::ErrorText(QString::fromUtf8(kenmei::texts::kTimerError)));
        QCOMPARE(error->windowTitle(), kenmei::ApplicationTitle());
        error->defaultButton()->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        QCOMPARE(f.form->LabelAtari()->Caption(), QStringLiteral(" 0／ 1"));
        f.ClickChoice(f.form->Game().AnswerCode());
        QCOMPARE(int(f.form->Game().QuestionCount()), 3);
        QCOMPARE(f.form->LabelAtari()->Caption(), QStringLiteral(" 1／ 2"));
    }

    // Closing the window, by the quit button or its letter, in the middle of a
    // game, opens it anew as the program starts, and the program goes on.
    void closingStartsOver_data() {
        QTest::addColumn<bool>("byLetter");
        QTest::newRow("quit button") << false;
        QTest::newRow("X") << true;
    }
    void closingStartsOver() {
        QFETCH(bool, byLetter);
        BrowserRules rules;
        std::vector<QPointer<kenmei::TFormMain>> windows;
        const bool quitOnClose = QApplication::quitOnLastWindowClosed();
        bool checked = false;
        auto step = [&] {
            if (windows.size() == 1) {
                kenmei::TFormMain* form = windows[0];
                QTest::mouseClick(form->ButtonBegin(), Qt::LeftButton);
                QVERIFY(form->Game().Playing());
                if (byLetter) {
                    QTest::keyClick(form, Qt::Key_X);
                } else {
                    QTest::mouseClick(form->ButtonClose(), Qt::LeftButton);
                }
                return;
            }
            QTRY_VERIFY(!windows[0]);  // the first window is gone
            kenmei::TFormMain* form = windows[1];
            QVERIFY(form->isVisible());
            QVERIFY(!form->Game().Playing());
            QCOMPARE(int(form->Game().QuestionCount()), 0);
            QVERIFY(form->ButtonBegin()->isEnabled());
            QCOMPARE(form->LabelAtari()->Caption(),
                     QString::fromUtf8(kenmei::texts::kAtariCaption));
            QCOMPARE(form->RadioGroupKenmei()->ItemIndex(), -1);
            QTest::mouseClick(form->ButtonBegin(), Qt::LeftButton);
            QVERIFY(form->Game().Playing());
            checked = true;
            QCoreApplication::exit(0);
        };
        const int code = kenmei::RunProgram(TestAtlas, TestMap, [&](kenmei::TFormMain& form) {
            windows.emplace_back(&form);
            QTimer::singleShot(0, &form, step);
        });
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
        for (auto& window : windows) {
            delete window.data();
        }
        QCOMPARE(code, 0);
        QVERIFY(checked);
        QCOMPARE(windows.size(), std::size_t{2});
    }
};

QTEST_MAIN(TestBrowserRules)
#include "tst_browser_rules.moc"
