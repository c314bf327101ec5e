// Faults injected into the running window: the system's timer failing at
// every question, and event handlers or window operations throwing at random.
#include <QTest>
#include <map>
#include <random>
#include <stdexcept>

#include "gamestate.h"
#include "ui/application.h"
#include "ui/errors.h"
#include "ui/title.h"
#include "windowfixture.h"

namespace {

constexpr std::uint32_t kSeed = 7031;

// Every handler and window operation that tells the fault hook it starts,
// apart from FormCreate, which runs before a test can set the hook.
const std::vector<std::string> kHooked = {
    "ButtonBeginClick",  "ButtonCloseClick", "TimerTenTimer", "RadioGroupKenmeiClick",
    "SetBeginEnabled",   "SetViewLeft",      "SetViewTop",    "ShowSilhouette",
    "SetChoicesEnabled", "ClearChoice",      "SetTenCaption", "SetLimitCaption",
    "SetAtariCaption",   "SetTimerEnabled",  "Reveal",
};

void SeedGame(kenmei::TFormMain& form, std::uint32_t seed) {
    // The game draws from the clock; the test draws a repeatable sequence.
    form.SeedDraws(seed);
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenBoxes(); }

    // The system gives no timer at any question: each question reports it and
    // stays at 30.0 seconds, a choice still judges it, and every game ends
    // after twenty choices.
    void timerFailsAtEveryQuestion() {
        WindowFixture f;
        SeedGame(*f.form, kSeed);
        BoxCloser boxes;
        int asked = 0;
        f.form->TimerTen()->StartSystemTimer = [&](QObject*, int) {
            ++asked;
            return 0;
        };
        kenmei::TFormMain& form = *f.form;
        std::mt19937 rng(kSeed);
        const QString timerError = kenmei::ErrorText(kenmei::QText(kenmei::texts::kTimerError));

        for (int game = 1; game <= 3; ++game) {
            const std::size_t before = boxes.seen.size();
            int wrong = 0;
            f.Key(Qt::Key_B);
            for (int q = 1; q <= 20; ++q) {
                QVERIFY(form.Game().Playing());
                QCOMPARE(int(form.Game().QuestionCount()), q);
                QCOMPARE(boxes.seen.back().text, timerError);
                QCOMPARE(boxes.seen.back().icon, QMessageBox::Critical);
                QCOMPARE(form.LabelLimit()->Caption(), QStringLiteral(" 30.0 秒"));
                QVERIFY(!form.TimerTen()->Running());
                // Ticks that come anyway are not the timer's: nothing counts down.
                QTimerEvent stray(WindowFixture::kManualTimerId);
                QCoreApplication::sendEvent(form.TimerTen(), &stray);
                QCOMPARE(form.Game().LimitTicks(), 300);
                const bool right = rng() % 2 == 0;
                const int code = form.Game().AnswerCode();
                f.ClickChoice(right ? code : (code % 47) + 1);
                wrong += right ? 0 : 1;
            }
            QVERIFY(!form.Game().Playing());
            QVERIFY(form.ButtonBegin()->isEnabled());
            QVERIFY(!form.TimerTen()->Enabled());
            QCOMPARE(form.LabelAtari()->Caption(),
                     kenmei::QText(kenmei::FormatAtari(20 - wrong, 20)));
            QCOMPARE(form.Game().TenTotal(), 1300 * (20 - wrong));
            // Twenty timer errors and a reveal box for each wrong answer.
            QCOMPARE(boxes.seen.size() - before, std::size_t(20 + wrong));
            QCOMPARE(asked, 20 * game);
        }
    }

    // Handlers and window operations throw at random points while a player
    // plays on. Each throw shows the error box once, with the error's text;
    // the program goes on; and the game and its window hold exactly what the
    // steps before the throw left: nothing after it ran, nothing was undone.
    void handlersThrowAtRandom() {
        std::mt19937 rng(kSeed);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };

        std::unique_ptr<WindowFixture> f;
        BoxCloser boxes;
        std::string target;
        int skip = 0;
        bool thrown = false;
        GameState atThrow;
        QString expectedText;
        std::map<std::string, int> throwsAt;
        QString mismatch;

        auto aim = [&] {
            target = kHooked[static_cast<std::size_t>(uniform(0, int(kHooked.size()) - 1))];
            skip = target == "ButtonCloseClick" ? 0 : uniform(0, 3);
        };
        auto open = [&] {
            f.reset();
            f = std::make_unique<WindowFixture>();
            SeedGame(*f->form, rng());
            f->form->FaultHook = [&](std::string_view name) {
                if (thrown || name != target || skip-- > 0) {
                    return;
                }
                thrown = true;
                atThrow = GameState::Of(*f->form);
                ++throwsAt[target];
                switch (uniform(0, 2)) {
                    case 0:
                        expectedText = kenmei::QText(target) + QStringLiteral("で失敗しました.");
                        throw std::runtime_error(target + "で失敗しました");
                    case 1:
                        expectedText = QStringLiteral("Failed.");
                        throw std::runtime_error("Failed.");
                    default:
                        expectedText = QString();
                        throw 7;  // not a std::exception: the box has no text
                }
            };
        };
        boxes.whileUp = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->icon() == QMessageBox::Critical && mismatch.isEmpty() &&
                !(GameState::Of(*f->form) == atThrow)) {
                mismatch = QStringLiteral("at %1 while the error box is up: %2 -> %3")
                               .arg(kenmei::QText(target), atThrow.Describe(),
                                    GameState::Of(*f->form).Describe());
            }
        };

        open();
        aim();
        int throws = 0;
        int windows = 1;
        while (throws < 150) {
            kenmei::TFormMain& form = *f->form;
            const std::size_t boxesBefore = boxes.seen.size();

            // One action of the player's.
            const int pick = uniform(0, 9);
            if (target == "ButtonCloseClick" && skip == 0 && pick == 0) {
                f->Key(Qt::Key_X);  // throws: the window stays
            } else if (pick < 2) {
                f->Key(Qt::Key_B);
            } else if (pick < 6) {
                const bool right = form.Game().Playing() && uniform(0, 2) == 0;
                f->ClickChoice(right ? form.Game().AnswerCode()
                                     : uniform(0, kenmei::kPrefectureEntries - 1));
            } else {
                const int n = uniform(0, 3) == 0 ? 300 : uniform(1, 20);
                for (int i = 0; i < n && !thrown && f->Tick(); ++i) {
                }
            }

            const int errors = int(std::count_if(
                boxes.seen.begin() + qsizetype(boxesBefore), boxes.seen.end(),
                [](const BoxCloser::Seen& s) { return s.icon == QMessageBox::Critical; }));
            QVERIFY2(form.isVisible(), "the window closed");
            if (!thrown) {
                QCOMPARE(errors, 0);
                continue;
            }
            // The throw was this action's last step.
            ++throws;
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            QCOMPARE(errors, 1);
            const auto error = std::find_if(
                boxes.seen.begin() + qsizetype(boxesBefore), boxes.seen.end(),
                [](const BoxCloser::Seen& s) { return s.icon == QMessageBox::Critical; });
            QCOMPARE(error->text, expectedText);
            QCOMPARE(error->title, kenmei::ApplicationTitle());
            QCOMPARE(error->buttons, QStringList{QStringLiteral("OK")});
            const GameState now = GameState::Of(form);
            QVERIFY2(now == atThrow, qPrintable(QStringLiteral("at %1: %2 -> %3")
                                                    .arg(kenmei::QText(target), atThrow.Describe(),
                                                         now.Describe())));
            thrown = false;
            aim();

            // A throw can leave a game that no input can move on (say, the
            // choice list disabled before the timer was started): the
            // player starts the program again.
            const GameState s = GameState::Of(form);
            const bool stuck = s.playing ? !s.timerRunning && !s.choicesEnabled : !s.beginEnabled;
            if (stuck) {
                open();
                ++windows;
            }
        }
        // Without faults the window plays on: the game under way ends, and
        // another one runs its twenty questions.
        f->form->FaultHook = nullptr;
        for (int step = 0; step < 400 && f->form->Game().Playing(); ++step) {
            if (f->form->RadioGroupKenmei()->isEnabled()) {
                f->ClickChoice(f->form->Game().AnswerCode());
            } else {
                QVERIFY(f->Tick());
            }
        }
        QVERIFY(!f->form->Game().Playing());
        QVERIFY2(f->form->ButtonBegin()->isEnabled(), "the game ended with the start button off");
        f->Key(Qt::Key_B);
        QVERIFY(f->form->Game().Playing());
        for (int q = 1; q <= 20; ++q) {
            QCOMPARE(int(f->form->Game().QuestionCount()), q);
            f->ClickChoice(f->form->Game().AnswerCode());
        }
        QCOMPARE(f->form->LabelAtari()->Caption(), QStringLiteral("20／20"));
        QVERIFY(!f->form->Game().Playing());
        QVERIFY(f->form->ButtonBegin()->isEnabled());
        for (const std::string& name : kHooked) {
            QVERIFY2(throwsAt[name] >= 3, name.c_str());
        }
        qInfo("%d throws, %d windows", throws, windows);
    }
};

int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_faults.moc"
