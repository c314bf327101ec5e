#include <QScrollBar>
#include <QTest>
#include <stdexcept>
#include <vector>
#include "ui/qtext.h"

#include "answers.h"
#include "common/texts.h"
#include "gamestate.h"
#include "pixels.h"
#include "quiz/prefectures.h"
#include "quiz/random.h"
#include "ui/application.h"
#include "ui/startup.h"
#include "windowfixture.h"

namespace {

// Input as the window system delivers it to the main window: a click on the
// entry of the drawn code, then the keys X, B, Tab and Enter.
void ClickAndTypeAtTheWindow(kenmei::TFormMain& form) {
    QWindow* window = form.windowHandle();
    QWidget* choice = form.RadioGroupKenmei()->Choice(form.Game().AnswerCode());
    QTest::mouseClick(window, Qt::LeftButton, {}, choice->mapTo(&form, choice->rect().center()));
    for (Qt::Key key : {Qt::Key_X, Qt::Key_B, Qt::Key_Tab, Qt::Key_Return}) {
        QTest::keyClick(window, key);
    }
}

// A clock of the test's own for the seeding: it counts its reads.
int g_clockReads = 0;
std::uint32_t g_clockValue = 0;
std::uint32_t CountingClock() {
    ++g_clockReads;
    return g_clockValue;
}
struct ClockSeam {
    explicit ClockSeam(std::uint32_t value) {
        g_clockValue = value;
        g_clockReads = 0;
        kenmei::Random::Clock = &CountingClock;
    }
    ~ClockSeam() { kenmei::Random::Clock = &kenmei::MillisecondsOfDay; }
};

// The first `n` codes that a generator seeded with `seed` draws.
std::vector<int> SeedsSequence(std::uint32_t seed, int n) {
    kenmei::Random reference(seed);
    std::vector<int> codes;
    for (int i = 0; i < n; ++i) {
        codes.push_back(reference.Draw(47) + 1);
    }
    return codes;
}

// Plays two games through the window, the first started with a click on the
// start button and the second with the key B, closing questions by a right
// choice, a wrong one and a time-out in turn. Returns the code of each
// question, as the silhouette view shows it (0 where the view shows no tile
// of the drawn code), or an empty list where a game did not end after twenty.
std::vector<int> PlayTwoGames(WindowFixture& f) {
    BoxCloser boxes;
    const QImage atlas = kenmei::pictures::ToQImage(TestAtlas());
    kenmei::TFormMain& form = *f.form;
    std::vector<int> shown;
    for (int game = 1; game <= 2; ++game) {
        if (game == 1) {
            f.ClickButton(form.ButtonBegin());
        } else {
            f.Key(Qt::Key_B);
        }
        for (int q = 1; q <= 20; ++q) {
            const int code = form.Game().AnswerCode();
            const bool showsIt =
                FirstDifference(form.ImageOne()->Picture().picture(), ExpectedView(atlas, code))
                    .isEmpty();
            shown.push_back(showsIt ? code : 0);
            switch (q % 3) {
                case 0:
                    f.Ticks(300);
                    break;
                case 1:
                    f.ClickChoice(code);
                    break;
                default:
                    f.ClickChoice(WrongFor(code));
                    break;
            }
        }
        if (form.Game().Playing() || !form.ButtonBegin()->isEnabled()) {
            return {};
        }
    }
    return shown;
}

// Sets the program's default locale for as long as it lives.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::system()); }
};

}  // namespace

class TestWindowPlay : public QObject {
    Q_OBJECT

  private slots:
    void focusStartsOnTheQuitButton() {
        WindowFixture f;
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
    }

    // The window seeds its game once, as it is made, from the clock; the games
    // of the run then go on with that one sequence, never seeded again.
    void seedsOnceFromTheClockAsItIsMade() {
        constexpr std::uint32_t kTimeOfDay = 45'296'789;  // 12:34:56.789
        ClockSeam clock(kTimeOfDay);
        WindowFixture f;
        QCOMPARE(g_clockReads, 1);
        const std::vector<int> shown = PlayTwoGames(f);
        QCOMPARE(g_clockReads, 1);
        QCOMPARE(shown, SeedsSequence(kTimeOfDay, 40));
    }

    // Two games after a known seed ask exactly that seed's sequence, one
    // draw per question, the second game going on where the first ended.
    void twoGamesAskTheSeedsSequence_data() {
        QTest::addColumn<std::uint32_t>("seed");
        QTest::newRow("seed 0") << std::uint32_t{0};
        QTest::newRow("seed 2024") << std::uint32_t{2024};
        QTest::newRow("seed 86399999") << std::uint32_t{86'399'999};
    }
    void twoGamesAskTheSeedsSequence() {
        QFETCH(std::uint32_t, seed);
        WindowFixture f;
        f.form->SeedDraws(seed);
        QCOMPARE(PlayTwoGames(f), SeedsSequence(seed, 40));
    }

    void quitKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("inGame");
        QTest::newRow("x") << int(Qt::Key_X) << int(Qt::NoModifier) << false;
        QTest::newRow("X") << int(Qt::Key_X) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+X") << int(Qt::Key_X) << int(Qt::AltModifier) << false;
        QTest::newRow("x during a game") << int(Qt::Key_X) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter on the focused quit button")
            << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Space on the focused quit button")
            << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
    }
    void quitKeys() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, inGame);
        WindowFixture f;
        if (inGame) {
            f.ClickButton(f.form->ButtonBegin());
            f.Ticks(5);
            QVERIFY(f.form->TimerTen()->Enabled());
        }
        f.Key(Qt::Key(key), Qt::KeyboardModifiers(mods));
        QVERIFY(!f.form->isVisible());
    }

    void beginKey_data() {
        QTest::addColumn<char>("typed");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("inGame");
        for (bool inGame : {false, true}) {
            const char* when = inGame ? ", during a game" : "";
            QTest::addRow("b%s", when) << 'b' << int(Qt::NoModifier) << inGame;
            QTest::addRow("B%s", when) << 'B' << int(Qt::NoModifier) << inGame;
            QTest::addRow("Shift+B%s", when) << 'B' << int(Qt::ShiftModifier) << inGame;
            QTest::addRow("Alt+B%s", when) << 'b' << int(Qt::AltModifier) << inGame;
        }
    }
    // B starts a game when none runs, and does nothing during one.
    void beginKey() {
        QFETCH(char, typed);
        QFETCH(int, mods);
        QFETCH(bool, inGame);
        WindowFixture f;
        if (inGame) {
            f.ClickButton(f.form->ButtonBegin());
            f.Ticks(3);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.form.get(),
                        typed, Qt::KeyboardModifiers(mods));
        QVERIFY(f.form->Game().Playing());
        QVERIFY(!f.form->ButtonBegin()->isEnabled());
        QCOMPARE(int(f.form->Game().QuestionCount()), 1);
        QCOMPARE(f.form->Game().LimitTicks(), inGame ? 297 : 300);
        QVERIFY(f.form->isVisible());
    }

    // With the focus on the window itself, Tab goes to the first tab stop
    // that can take the focus and Shift+Tab to the last.
    void tabFromTheWindow_data() {
        QTest::addColumn<bool>("inGame");
        QTest::addColumn<int>("marked");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("focused");
        QTest::newRow("game started from the focused start button, Tab")
            << true << -1 << false << "ButtonClose";
        QTest::newRow("game started from the focused start button, Shift+Tab")
            << true << -1 << true << "ButtonClose";
        QTest::newRow("no game, Tab") << false << -1 << false << "ButtonClose";
        QTest::newRow("no game, Shift+Tab") << false << -1 << true << "ButtonBegin";
        QTest::newRow("no game, choice 47 marked, Tab") << false << 47 << false << "ButtonClose";
        QTest::newRow("no game, choice 47 marked, Shift+Tab") << false << 47 << true << "Choice47";
    }
    void tabFromTheWindow() {
        QFETCH(bool, inGame);
        QFETCH(int, marked);
        QFETCH(bool, back);
        QFETCH(QString, focused);
        WindowFixture f;
        if (marked >= 0) {
            f.ClickChoice(marked);
        }
        if (inGame) {
            f.Key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f.form->ButtonBegin());
            f.Key(Qt::Key_Return);  // disables the focused button
            QVERIFY(f.form->Game().Playing());
        } else {
            QApplication::focusWidget()->clearFocus();
        }
        QWidget* holder = QApplication::focusWidget();
        QVERIFY(!holder || holder == f.form.get());
        if (back) {
            f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            f.Key(Qt::Key_Tab);
        }
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    // A choice poses the next question, which disables the choice list and
    // so takes the focus away from it: the window holds it.
    void aChoiceLeavesTheFocusWithTheWindow() {
        WindowFixture f;
        f.ClickButton(f.form->ButtonBegin());
        f.ClickChoice(f.form->Game().AnswerCode());
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!focus || focus == f.form.get(),
                 qPrintable(focus ? focus->objectName() : QString()));
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
    }

    // The seconds field takes the decimal separator of the locale.
    void secondsWithTheLocalesSeparator() {
        WindowFixture f = [] {
            DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
            return WindowFixture();
        }();
        f.ClickButton(f.form->ButtonBegin());
        QCOMPARE(f.form->LabelLimit()->Caption(), QStringLiteral(" 30,0 秒"));
        f.Ticks(57);
        QCOMPARE(f.form->LabelLimit()->Caption(), QStringLiteral(" 24,3 秒"));
    }

    void enterPressesOnlyTheFocusedButtonAndEscapeNothing() {
        WindowFixture f;
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonBegin());
        f.Key(Qt::Key_Escape);
        QVERIFY(!f.form->Game().Playing());
        QVERIFY(f.form->isVisible());
        f.Key(Qt::Key_Return);
        QVERIFY(f.form->Game().Playing());
        // Starting disabled the focused button: the window holds the focus,
        // and Enter now does nothing.
        QVERIFY(!QApplication::focusWidget() || QApplication::focusWidget() == f.form.get());
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(f.form->isVisible());
        QCOMPARE(int(f.form->Game().QuestionCount()), 1);
        // The next Tab goes to the first tab stop that can take the focus.
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->ButtonClose());
    }

    void tabAndArrows() {
        WindowFixture f;
        QWidget* close = f.form->ButtonClose();
        QWidget* begin = f.form->ButtonBegin();
        // No choice marked: Tab skips the list.
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), begin);
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close);
        f.Key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), begin);
        f.Key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), close);
        f.Key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), begin);
        f.Key(Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), close);

        // A marked choice is a tab stop; arrows move among the choices, wrapping.
        f.ClickChoice(47);
        QCOMPARE(f.form->RadioGroupKenmei()->ItemIndex(), 47);
        QCOMPARE(QApplication::focusWidget(), f.form->RadioGroupKenmei()->Choice(47));
        f.Key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), f.form->RadioGroupKenmei()->Choice(0));
        f.Key(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), f.form->RadioGroupKenmei()->Choice(47));
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close);
        f.Key(Qt::Key_Tab);
        f.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.form->RadioGroupKenmei()->Choice(47));
        QVERIFY(!f.form->Game().Playing());  // choices outside a game change only the selection
    }

    // Arrows with Shift or Ctrl held move the focus as the plain arrows do,
    // and with Alt held they do nothing: never out of the siblings, never a
    // scroll of the window, whose scroll bars both show here.
    void arrowsWithModifiers_data() {
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("moves");
        QTest::newRow("none") << int(Qt::NoModifier) << true;
        QTest::newRow("keypad") << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("Alt") << int(Qt::AltModifier) << false;
        QTest::newRow("Alt+Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << false;
    }
    void arrowsWithModifiers() {
        QFETCH(int, mods);
        QFETCH(bool, moves);
        WindowFixture f;
        kenmei::TFormMain& form = *f.form;
        form.resize(500, 480);  // narrower and lower than the contents (549 x 528)
        QCoreApplication::processEvents();
        QScrollBar* bars[] = {form.horizontalScrollBar(), form.verticalScrollBar()};
        for (QScrollBar* bar : bars) {
            QVERIFY(bar->isVisible() && bar->maximum() > 0);
            bar->setValue(bar->maximum() / 2);
        }
        const int scrolled[] = {bars[0]->value(), bars[1]->value()};
        f.ClickChoice(20);

        kenmei::TRadioGroup* list = form.RadioGroupKenmei();
        struct From {
            QWidget* start;
            QWidget* forward;
            QWidget* back;
        };
        const From froms[] = {
            {list->Choice(20), list->Choice(21), list->Choice(19)},
            {form.ButtonBegin(), form.ButtonClose(), form.ButtonClose()},
            {form.ButtonClose(), form.ButtonBegin(), form.ButtonBegin()},
        };
        for (const From& from : froms) {
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
                from.start->setFocus(Qt::OtherFocusReason);
                QCOMPARE(QApplication::focusWidget(), from.start);
                f.Key(key, Qt::KeyboardModifiers(mods));
                const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
                QWidget* expected = !moves ? from.start : forward ? from.forward : from.back;
                QWidget* focus = QApplication::focusWidget();
                QVERIFY2(focus == expected,
                         qPrintable(QStringLiteral("%1 from %2 went to %3, not %4")
                                        .arg(QKeySequence(key).toString(), from.start->objectName(),
                                             focus ? focus->objectName() : QStringLiteral("none"),
                                             expected->objectName())));
                QCOMPARE(bars[0]->value(), scrolled[0]);
                QCOMPARE(bars[1]->value(), scrolled[1]);
            }
        }
        QVERIFY(form.isVisible());
        QVERIFY(!form.Game().Playing());
    }

    void choiceDelivery() {
        WindowFixture f;
        int clicks = 0;
        QObject::connect(f.form->RadioGroupKenmei(), &kenmei::TRadioGroup::clicked,
                         [&] { ++clicks; });
        f.ClickChoice(5);
        QCOMPARE(clicks, 1);
        f.ClickChoice(5);  // already marked
        QCOMPARE(clicks, 1);
        QVERIFY(f.form->RadioGroupKenmei()->Choice(5)->isChecked());
        f.ClickChoice(0);  // the unlabelled choice is selectable
        QCOMPARE(clicks, 2);
        QVERIFY(!f.form->RadioGroupKenmei()->Choice(5)->isChecked());
        f.form->RadioGroupKenmei()->SetItemIndex(-1);  // by program: no click
        QCOMPARE(clicks, 2);
        QVERIFY(!f.form->RadioGroupKenmei()->Choice(0)->isChecked());
    }

    void wholeGameThroughTheWindow() {
        WindowFixture f;
        BoxCloser boxes;
        kenmei::TFormMain& form = *f.form;
        const QImage atlas = kenmei::pictures::ToQImage(TestAtlas());
        int limitWhileUp = -1;
        int boxesUp = 0;
        bool mainWindowBlocked = true;
        boxes.whileUp = [&] {
            limitWhileUp = form.Game().LimitTicks();
            ++boxesUp;
            // Clicks and keys at the main window change nothing while a box is up.
            const GameState before = GameState::Of(form);
            ClickAndTypeAtTheWindow(form);
            mainWindowBlocked = mainWindowBlocked &&
                                qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) &&
                                !form.isActiveWindow() && form.isVisible() &&
                                GameState::Of(form) == before;
        };
        f.ClickButton(form.ButtonBegin());
        QCOMPARE(form.LabelAtari()->Caption(), QStringLiteral(" 0／ 0"));
        QCOMPARE(form.LabelTen()->Caption(), QStringLiteral("    0 点"));
        QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral(" 30.0 秒"));
        QCOMPARE(form.ImageOne()->pos(), QPoint(0, 20));
        QVERIFY(!form.ButtonBegin()->isEnabled());
        QVERIFY(!form.ImageOne()->Picture().isNull());

        int right = 0;
        for (int q = 1; q <= 20; ++q) {
            const int code = form.Game().AnswerCode();
            QCOMPARE(form.ImageOne()->y(), 10 + 10 * q);
            QCOMPARE(form.RadioGroupKenmei()->ItemIndex(), -1);
            // The view shows the drawn code's tile, doubled.
            const QString difference =
                FirstDifference(form.ImageOne()->Picture().picture(), ExpectedView(atlas, code));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            if (q % 4 == 0) {
                f.Ticks(300);
                QCOMPARE(boxes.seen.back().text,
                         kenmei::QText(kenmei::PrefectureEntry(code)) + QStringLiteral(" でした"));
                QCOMPARE(limitWhileUp, 0);
            } else if (q % 4 == 1) {
                f.Ticks(57);
                QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral(" 24.3 秒"));
                QCOMPARE(form.ImageOne()->x(), 114);
                const int before = form.Game().TenTotal();
                f.ClickChoice(code);
                QCOMPARE(form.Game().TenTotal(), before + 1243);
                ++right;
            } else {
                f.Ticks(10);
                const std::size_t shown = boxes.seen.size();
                f.ClickChoice(q % 4 == 2 ? 0 : WrongFor(code));
                QCOMPARE(boxes.seen.size(), shown + 1);
                QCOMPARE(limitWhileUp, 290);
            }
            if (q < 20) {
                QVERIFY(form.TimerTen()->Enabled());
                QCOMPARE(form.ImageOne()->x(), 0);
            }
            QCOMPARE(form.LabelAtari()->Caption(),
                     QStringLiteral("%1／%2").arg(right, 2).arg(q, 2));
        }
        QVERIFY(boxesUp > 0);
        QVERIFY(mainWindowBlocked);
        QCOMPARE(boxes.seen.size(), std::size_t(20 - right));
        for (const BoxCloser::Seen& box : boxes.seen) {
            QCOMPARE(box.title, QStringLiteral("Tst_window_play"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
            QVERIFY(box.defaultIsEscape);
        }
        QVERIFY(form.ButtonBegin()->isEnabled());
        QVERIFY(!form.TimerTen()->Enabled());
        QVERIFY(!form.Game().Playing());
        QCOMPARE(form.LabelTen()->Caption(), QStringLiteral("%1 点").arg(right * 1243, 5));
        QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral("  0.0 秒"));
        QCOMPARE(form.ImageOne()->pos(), QPoint(600, 210));

        // A second game starts from zero; the window takes input again.
        QTest::keyClick(form.windowHandle(), Qt::Key_B);
        QCOMPARE(form.LabelTen()->Caption(), QStringLiteral("    0 点"));
        QCOMPARE(form.LabelAtari()->Caption(), QStringLiteral(" 0／ 0"));
        QCOMPARE(form.ImageOne()->pos(), QPoint(0, 20));
    }

    // The system's timer counts the question down: the seconds field and the
    // view follow the ticks, however late the first of them comes.
    void realTimerTicks() {
        WindowFixture f(false);
        f.ClickButton(f.form->ButtonBegin());
        const kenmei::QuizGame& game = f.form->Game();
        QTRY_VERIFY_WITH_TIMEOUT(game.LimitTicks() < 300, 30000);
        const int ticks = 300 - game.LimitTicks();
        QCOMPARE(f.form->LabelLimit()->Caption(),
                 kenmei::QText(kenmei::FormatLimit(game.LimitTicks(), ".")));
        QCOMPARE(f.form->ImageOne()->x(), 2 * ticks);
        QVERIFY(f.form->TimerTen()->Running());
    }

    void handlerErrorsAreShownAndThePlayGoesOn() {
        WindowFixture f;
        BoxCloser boxes;
        f.form->FaultHook = [](std::string_view name) {
            if (name == "ButtonBeginClick") {
                throw std::runtime_error("開始できません");
            }
        };
        f.ClickButton(f.form->ButtonBegin());
        QCOMPARE(boxes.seen.size(), std::size_t{1});
        QCOMPARE(boxes.seen[0].text, QStringLiteral("開始できません."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[0].title, QStringLiteral("Tst_window_play"));
        QVERIFY(!f.form->Game().Playing());  // the rest of the handler did not run
        QVERIFY(f.form->isVisible());

        // A throw in the middle of a step leaves what the steps before it did.
        f.form->FaultHook = [](std::string_view name) {
            if (name == "ShowSilhouette") {
                throw std::runtime_error("Broken.");
            }
        };
        f.ClickButton(f.form->ButtonBegin());
        QCOMPARE(boxes.seen.back().text, QStringLiteral("Broken."));
        QVERIFY(f.form->Game().Playing());
        QCOMPARE(int(f.form->Game().QuestionCount()), 1);
        QVERIFY(!f.form->TimerTen()->Enabled());
        QVERIFY(!f.form->ButtonBegin()->isEnabled());
        // The game can still be played on: a choice judges the question.
        f.form->FaultHook = nullptr;
        f.ClickChoice(f.form->Game().AnswerCode());
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
        QVERIFY(f.form->TimerTen()->Enabled());
    }

    // The view is keyed once per question and the map once after its tint:
    // the ticks' paints only copy what was keyed.
    void ticksKeyNothing() {
        WindowFixture f;
        BoxCloser boxes;
        kenmei::TFormMain& form = *f.form;
        const qint64 map = form.ImageJapan()->Picture().Keyed().cacheKey();
        f.ClickButton(form.ButtonBegin());
        const qint64 view = form.ImageOne()->Picture().Keyed().cacheKey();
        for (int tick = 0; tick < 5; ++tick) {
            QVERIFY(f.Tick());
            (void)form.grab();  // every control painted
        }
        QCOMPARE(form.ImageOne()->Picture().Keyed().cacheKey(), view);
        QCOMPARE(form.ImageJapan()->Picture().Keyed().cacheKey(), map);
        // The next question keys its own silhouette.
        f.ClickChoice(form.Game().AnswerCode());
        QVERIFY(form.ImageOne()->Picture().Keyed().cacheKey() != view);
    }

    void errorInTheCreationHandlerStillOpensTheWindow() {
        BoxCloser boxes;
        kenmei::TFormMain form(TestAtlas(), TestMap(), nullptr, [](std::string_view name) {
            if (name == "FormCreate") {
                throw std::runtime_error("作成できません");
            }
        });
        QCOMPARE(boxes.seen.size(), std::size_t{1});  // shown while the window was made
        QCOMPARE(boxes.seen[0].text, QStringLiteral("作成できません."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        form.FaultHook = nullptr;
        form.ShowCentred();
        QVERIFY(form.isVisible());
        // The rest of the creation handler was skipped; the game still plays.
        QCOMPARE(form.LabelBack()->Caption(), QStringLiteral("LabelBack"));
        form.ButtonBegin()->click();
        QVERIFY(form.Game().Playing());
    }

    void timerFailure() {
        WindowFixture f;
        BoxCloser boxes;
        f.form->TimerTen()->StartSystemTimer = [](QObject*, int) { return 0; };
        f.ClickButton(f.form->ButtonBegin());
        QCOMPARE(boxes.seen.size(), std::size_t{1});
        QCOMPARE(boxes.seen[0].text, QStringLiteral("タイマーを取得できません."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(f.form->LabelLimit()->Caption(), QStringLiteral(" 30.0 秒"));
        QVERIFY(f.form->TimerTen()->Enabled());
        QVERIFY(!f.form->TimerTen()->Running());
        const int code = f.form->Game().AnswerCode();
        f.ClickChoice(code);  // judged normally; the next question asks again
        QCOMPARE(f.form->LabelTen()->Caption(), QStringLiteral(" 1300 点"));
        QCOMPARE(boxes.seen.size(), std::size_t{2});
        QCOMPARE(int(f.form->Game().QuestionCount()), 2);
    }

    void startUpFailureShowsAnErrorAndExitsWithOne() {
        BoxCloser boxes;
        const int code = kenmei::RunProgram([] { return kenmei::pictures::Picture(); },
                                            kenmei::pictures::LoadCountryMap);
        QCOMPARE(code, 1);
        QCOMPARE(boxes.seen.size(), std::size_t{1});
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[0].text,
                 kenmei::QText(kenmei::texts::kPictureError) + QStringLiteral("."));
    }

    void closingInTheMiddleOfAGameExitsWithZero() {
        BoxCloser boxes;
        bool closedDuringGame = false;
        const int code = kenmei::RunProgram(
            kenmei::pictures::LoadAtlas, kenmei::pictures::LoadCountryMap,
            [&](kenmei::TFormMain& form) {
                QTimer::singleShot(0, &form, [&] {
                    form.ButtonBegin()->click();
                    closedDuringGame = form.Game().Playing() && form.TimerTen()->Enabled();
                    form.close();
                });
            });
        QCOMPARE(code, 0);
        QVERIFY(closedDuringGame);
        QVERIFY(boxes.seen.empty());
    }
};

int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestWindowPlay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_play.moc"
