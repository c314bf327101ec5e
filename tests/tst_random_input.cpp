// Random input on the real window: clicks, keys, resizes and ticks in a seeded,
// repeatable order, with the game's rules checked after every event.
#include <QTest>
#include <deque>
#include <random>

#include "gamestate.h"
#include "ui/application.h"
#include "windowfixture.h"

namespace {

// Reported with a failure, so that the run can be repeated. The standard distributions may differ
// between library implementations, so the same seed promises the same events only with the same
// standard library.
constexpr std::uint32_t kSeed = 20240607;
constexpr int kEvents = 20000;

}  // namespace

// Plays the game through its window. Run calls MainEvent, which picks an event, records it, sends
// it and verifies the rules. If the event opens a modal box, the sending call does not return
// until the box closes; meanwhile eventFilter has noticed the box and WhileBoxUp plays on inside
// its loop. Q_OBJECT is not needed, since the class declares no signals or slots.
class RandomPlayer : public QObject {
  public:
    // The filter goes in before the first window opens, so a box shown during opening is noticed
    // too.
    RandomPlayer() : rng_(kSeed) {
        qApp->installEventFilter(this);
        Open();
    }
    // Runs before fixture_ is destroyed, so events from the closing window no longer reach this
    // object.
    ~RandomPlayer() override { qApp->removeEventFilter(this); }

    // Ends at the event limit or at the first failure. A failure is tested again before reopening,
    // so no further window activity follows it.
    void Run() {
        while (events < kEvents && failure.isEmpty()) {
            MainEvent();
            if (!failure.isEmpty()) {
                break;
            }
            if (!fixture_->form->isVisible()) {
                Reopen();
            }
        }
    }

    // Empty as long as no rule has been broken. It is stored as text because QFAIL only returns
    // from the function it stands in, and failures are found deep inside nested event loops.
    QString failure;
    // Counts every recorded event, including those sent while a box is up, and numbers the log
    // lines.
    int events = 0;
    int reveals = 0;
    int games = 0;
    int reopened = 0;
    int rightAnswers = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A message box coming up: the events that reach the program while it
        // is up are sent from within its modal loop.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                OnBoxShown(box);
            }
        }
        // The filter only watches; returning true would swallow the event.
        return false;
    }

  private:
    // Fetched anew at each use, because Open replaces the fixture and a kept reference would
    // dangle.
    kenmei::TFormMain& Form() { return *fixture_->form; }
    QWindow* MainWindow() { return Form().windowHandle(); }

    // Both ends are included, so Uniform(0, 99) has 100 outcomes.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    void Open() {
        fixture_ = std::make_unique<WindowFixture>();
        // The game draws from the clock; this run draws a repeatable sequence.
        Form().SeedDraws(rng_());
        Verify("window opened");
    }

    // The window was closed (X, the quit button, Enter or Space on it): the
    // program would end, and the player starts it again. Now and then the
    // same window is shown again instead, with its game where it was.
    void Reopen() {
        ++reopened;
        if (Chance(0.5)) {
            // Destroys the old window first. Without this, the assignment in Open would build the
            // new fixture while the old one still existed.
            fixture_.reset();
            Open();
        } else {
            Form().ShowCentred();
            ActivateNow(&Form());
            QCoreApplication::processEvents();
            Verify("window shown again");
        }
    }

    // Call this before sending the event, so that an event which breaks a rule is already the last
    // line of the log. Only 40 lines are kept: after event 100 they run from #61 to #100.
    void Record(QString what) {
        ++events;
        log_.push_back(QStringLiteral("#%1 %2").arg(events).arg(what));
        if (log_.size() > 40) {
            log_.pop_front();
        }
    }

    // Keeps the first failure only, since later ones may just follow from it. The last arg() call
    // fills %3 and %4 in one pass, so a percent sign in the message is not taken for a
    // placeholder.
    void Fail(const QString& what) {
        if (failure.isEmpty()) {
            failure = QStringLiteral("seed %1, event %2: %3\nlast events:\n%4")
                          .arg(kSeed)
                          .arg(events)
                          .arg(what, QStringList(log_.begin(), log_.end()).join('\n'));
        }
    }

    // Also runs while a box is up, and tells BrokenRule so. An empty result from BrokenRule means
    // that the rules hold.
    void Verify(const char* after) {
        const QList<QMessageBox*> boxes = VisibleBoxes();
        if (boxes.size() > 1) {
            Fail(QStringLiteral("two message boxes are up"));
            return;
        }
        const QString broken = BrokenRule(Form(), !boxes.isEmpty());
        if (!broken.isEmpty()) {
            Fail(QString::fromLatin1(after) + QStringLiteral(": ") + broken);
        }
    }

    // ---- Events at the main window ----

    QPoint RandomPoint(QWidget* window) {
        return {Uniform(0, window->width() - 1), Uniform(0, window->height() - 1)};
    }

    // Sends the click to the QWindow and not to a widget, so that Qt finds the widget under the
    // point and applies modal blocking. The clicks at the main window in WhileBoxUp depend on
    // this.
    void ClickAt(QWindow* window, QPoint pos) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos);
    }

    void ClickChoice(int index) {
        QWidget* choice = Form().RadioGroupKenmei()->Choice(index);
        const QPoint pos = choice->mapTo(&Form(), choice->rect().center());
        // After a resize to a small window the middle of a choice can lie outside it. A random
        // point is clicked instead, so the turn still counts as an event.
        if (Form().rect().contains(pos)) {
            Record(QStringLiteral("click choice %1").arg(index));
            ClickAt(MainWindow(), pos);
        } else {
            const QPoint at = RandomPoint(&Form());
            Record(QStringLiteral("click %1,%2 (choice %3 out of view)")
                       .arg(at.x())
                       .arg(at.y())
                       .arg(index));
            ClickAt(MainWindow(), at);
        }
    }

    void Key(QWindow* window, Qt::Key key, Qt::KeyboardModifiers mods, const char* name) {
        Record(QStringLiteral("key %1%2")
                   .arg(mods & Qt::AltModifier
                            ? QStringLiteral("Alt+")
                            : (mods & Qt::ShiftModifier ? QStringLiteral("Shift+") : ""),
                        QString::fromLatin1(name)));
        QTest::keyClick(window, key, mods);
    }

    Qt::KeyboardModifiers LetterMods() {
        const int m = Uniform(0, 2);
        return m == 0 ? Qt::NoModifier : (m == 1 ? Qt::ShiftModifier : Qt::AltModifier);
    }

    // A tick of TimerTen at any moment: one that comes while the timer is
    // off must be ignored.
    void Tick() {
        Record(QStringLiteral("tick"));
        // Delivered at once, without waiting for real time. If the tick opens a modal box,
        // sendEvent returns only after the box has closed.
        QTimerEvent tick(WindowFixture::kManualTimerId);
        QCoreApplication::sendEvent(Form().TimerTen(), &tick);
    }

    void Resize() {
        QSize size = kenmei::kReferenceClientSize;
        // Of all resizes, 40% restore the reference size, 12% take one of the two extremes (0.6 x
        // 0.2, split evenly) and 48% take any size between them.
        if (Chance(0.6)) {
            size = Chance(0.2) ? (Chance(0.5) ? QSize(50, 50) : QSize(2000, 1500))
                               : QSize(Uniform(50, 2000), Uniform(50, 1500));
        }
        Record(QStringLiteral("resize %1x%2").arg(size.width()).arg(size.height()));
        Form().resize(size);
        QCoreApplication::processEvents();
    }

    // One event of the player's, then the rules.
    void MainEvent() {
        // Each threshold minus the one before it is a percentage: 15 for a click anywhere, 22 for
        // a choice (15 to 36), 31 for a single tick (65 to 95) and 4 for a run of ticks (96 to
        // 99). Changing one threshold shifts the share of its neighbour.
        const int pick = Uniform(0, 99);
        QWindow* window = MainWindow();
        const kenmei::TFormMain* form = &Form();
        // Taken before the event, so that the rise afterwards gives the right answers it brought.
        const int atariBefore = Form().Game().AtariCount();
        if (pick < 15) {
            const QPoint at = RandomPoint(&Form());
            Record(QStringLiteral("click %1,%2").arg(at.x()).arg(at.y()));
            ClickAt(window, at);
        } else if (pick < 37) {
            // Now and then the right answer, so that games are also won.
            const bool right = Form().Game().Playing() && Chance(0.3);
            // Chance is drawn only while a game is playing, so the random sequence depends on the
            // game's state. It still repeats, because the game's own draws are seeded from the
            // same engine. The other picks include index 0, the empty entry.
            ClickChoice(right ? Form().Game().AnswerCode()
                              : Uniform(0, kenmei::kPrefectureEntries - 1));
        } else if (pick < 43) {
            Key(window, Qt::Key_B, LetterMods(), "B");
        } else if (pick < 44) {
            Key(window, Qt::Key_X, LetterMods(), "X");
        } else if (pick < 48) {
            Key(window, Qt::Key_Tab, Qt::NoModifier, "Tab");
        } else if (pick < 51) {
            Key(window, Qt::Key_Tab, Qt::ShiftModifier, "Tab");
        } else if (pick < 57) {
            static constexpr Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                                 Qt::Key_Down};
            Key(window, arrows[Uniform(0, 3)], Qt::NoModifier, "arrow");
        } else if (pick < 59) {
            Key(window, Chance(0.5) ? Qt::Key_Return : Qt::Key_Enter, Qt::NoModifier, "Enter");
        } else if (pick < 61) {
            Key(window, Qt::Key_Space, Qt::NoModifier, "Space");
        } else if (pick < 63) {
            Key(window, Qt::Key_Escape, Qt::NoModifier, "Escape");
        } else if (pick < 65) {
            Resize();
        } else if (pick < 96) {
            Tick();
        } else {
            // A run of ticks, long enough now and then to time a question out.
            const int n = Chance(0.3) ? kenmei::kTicksPerQuestion : Uniform(1, 100);
            // Each tick is an event of its own, so the run can stop early: from event 19990, a run
            // of 100 ends after 10 if no box adds events.
            for (int i = 0; i < n && events < kEvents && failure.isEmpty(); ++i) {
                Tick();
                Verify("tick");
            }
            // The rules were checked after each tick. This skips the counting below, so a game
            // that ends during the run is counted by a later event that still finds it over.
            return;
        }
        Verify("event");
        if (form == fixture_->form.get() && Form().Game().AtariCount() > atariBefore) {
            rightAnswers += Form().Game().AtariCount() - atariBefore;
        }
        // A finished game stays in this state over many events. gameCounted_ lets it count once
        // and is cleared when play resumes.
        if (!Form().Game().Playing() && Form().Game().QuestionCount() == 20 && !gameCounted_) {
            ++games;
            gameCounted_ = true;
        } else if (Form().Game().Playing()) {
            gameCounted_ = false;
        }
    }

    // ---- While a box is up ----

    void OnBoxShown(QMessageBox* box) {
        // Any box other than the reveal box is a failure. It still gets the timer below, and
        // WhileBoxUp then closes it because failure is set.
        if (box->objectName() != QStringLiteral("RevealBox")) {
            Fail(QStringLiteral("an error box came up: %1").arg(box->text()));
        } else {
            // Rebuilt from the current answer, so a box that reveals a different prefecture is
            // caught.
            const QString expected = kenmei::QText(
                kenmei::RevealText(kenmei::PrefectureEntry(Form().Game().AnswerCode())));
            if (box->text() != expected) {
                Fail(QStringLiteral("reveal text %1, not %2").arg(box->text(), expected));
            }
            ++reveals;
        }
        if (VisibleBoxes().size() > 1) {
            Fail(QStringLiteral("a second box opened over the first"));
        }
        // The box is still being shown at this point, so the events wait for a zero timer that
        // fires from its modal loop. The box could be gone by then, in which case the QPointer is
        // null and nothing runs.
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, this, [this, guard] {
            if (guard) {
                WhileBoxUp(guard);
            }
        });
    }

    // Random events while the box is up, until one of them closes it. The
    // main window takes no input meanwhile: the game must not change.
    void WhileBoxUp(QMessageBox* box) {
        // The state to compare with after each event, for as long as the box stays open.
        const GameState frozen = GameState::Of(Form());
        QWindow* boxWindow = box->windowHandle();
        for (int n = 0; box->isVisible(); ++n) {
            if (!failure.isEmpty()) {
                // Closes the box so that its modal loop ends and the blocked call in MainEvent can
                // return; otherwise the run would hang.
                box->done(0);
                return;
            }
            // The first 30 rounds are random, with a 40% chance of trying to close the box. From n
            // = 30 on, each round tries to close it, so the box does not stay up for long.
            const int pick = n >= 30 ? 0 : Uniform(0, 99);
            if (pick < 40) {
                CloseBoxAtRandom(box, boxWindow);
            } else if (pick < 50) {
                const QPoint at = RandomPoint(box);
                Record(QStringLiteral("click box at %1,%2").arg(at.x()).arg(at.y()));
                ClickAt(boxWindow, at);
            } else if (pick < 55) {
                Key(boxWindow, Chance(0.5) ? Qt::Key_B : Qt::Key_X, LetterMods(), "B/X at box");
            } else if (pick < 60) {
                Key(boxWindow, Chance(0.5) ? Qt::Key_Tab : Qt::Key_Right, Qt::NoModifier,
                    "Tab/Right at box");
            } else if (pick < 75) {
                const QPoint at = RandomPoint(&Form());
                Record(QStringLiteral("click main window %1,%2").arg(at.x()).arg(at.y()));
                ClickAt(MainWindow(), at);
            } else if (pick < 80) {
                ClickChoice(Form().Game().AnswerCode());
            } else if (pick < 90) {
                static constexpr Qt::Key keys[] = {Qt::Key_B,     Qt::Key_X,   Qt::Key_Return,
                                                   Qt::Key_Space, Qt::Key_Tab, Qt::Key_Escape};
                Key(MainWindow(), keys[Uniform(0, 5)], Qt::NoModifier, "key at main window");
            } else if (pick < 97) {
                // Goes straight to the timer object, which modal blocking does not cover, so the
                // game itself has to ignore the tick.
                Tick();
            } else {
                Resize();
            }
            if (!Form().isVisible()) {
                Fail(QStringLiteral("the main window closed while a box was up"));
            }
            // Once the box has closed, the game goes on only when this
            // returns to the box's loop; the rules are checked after that.
            if (box->isVisible()) {
                const GameState now = GameState::Of(Form());
                if (!(now == frozen)) {
                    Fail(QStringLiteral("input reached the game while a box was up: %1 -> %2")
                             .arg(frozen.Describe(), now.Describe()));
                }
                Verify("event while a box is up");
            }
        }
    }

    void CloseBoxAtRandom(QMessageBox* box, QWindow* boxWindow) {
        // Five equally likely ways to dismiss the box. The caller tests isVisible() afterwards and
        // goes on if the box is still up.
        switch (Uniform(0, 4)) {
            case 0:
                Key(boxWindow, Qt::Key_Return, Qt::NoModifier, "Enter at box");
                break;
            case 1:
                Key(boxWindow, Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter at box");
                break;
            case 2:
                Key(boxWindow, Qt::Key_Space, Qt::NoModifier, "Space at box");
                break;
            case 3:
                Key(boxWindow, Qt::Key_Escape, Qt::NoModifier, "Escape at box");
                break;
            default: {
                QAbstractButton* ok = box->buttons().value(0);
                Record(QStringLiteral("click OK"));
                // Mapped to the box's coordinates, because the click is sent to the box's window
                // and not to the button.
                ClickAt(boxWindow, ok->mapTo(box, ok->rect().center()));
                break;
            }
        }
    }

    // The single source of chance for the player and for each window's seed. One draw more or less
    // shifts everything after it, so an edit here can make an old failure come at another event or
    // not at all.
    std::mt19937 rng_;
    std::unique_ptr<WindowFixture> fixture_;
    std::deque<QString> log_;
    bool gameCounted_ = false;
};

class TestRandomInput : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenBoxes(); }

    void randomEventsKeepTheGameWithinItsRules() {
        RandomPlayer player;
        player.Run();
        if (!player.failure.isEmpty()) {
            QFAIL(qPrintable(player.failure));
        }
        // Printed before the checks below, so the totals are there when one of them fails.
        qInfo("%d events: %d reveal boxes, %d right answers, %d games ended, %d reopenings",
              player.events, player.reveals, player.rightAnswers, player.games, player.reopened);
        // Can exceed the limit, because events sent while a box is up do not stop at it. The
        // minimums below keep the test from passing on a run that hardly played.
        QVERIFY(player.events >= kEvents);
        // The mix reached every part of the game.
        QVERIFY(player.reveals > 50);
        QVERIFY(player.games > 3);
        QVERIFY(player.reopened > 3);
    }
};

// Written out because the tests run under the program's own application class, which QTEST_MAIN
// would not create. It must exist before RandomPlayer uses qApp or opens a window.
int main(int argc, char** argv) {
    kenmei::TApplication app(argc, argv);
    TestRandomInput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_random_input.moc"
