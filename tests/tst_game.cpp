/*
 * Drives a real QuizGame through a recording fake window and checks the rules of play: what is
 * shown, in which order, how points and counts move, and when a game ends. A test starts a game,
 * lets time pass with Tick, answers with Click, and then compares the window's captions, its log
 * and its list of reveals with the expected state. Random draws are seeded, so a run asks the same
 * questions again and can be compared with a second game or a second generator. The remaining
 * tests check the caption formatting, the generator by itself and the clock used for seeding.
 */
#include <QDateTime>
#include <QTest>
#include <cstdlib>

#include <set>
#include <vector>

#include "answers.h"
#include "fakewindow.h"
#include "quiz/game.h"
#include "quiz/prefectures.h"

using kenmei::QuizGame;

namespace {

// Comparing as QString keeps both sides of QCOMPARE the same type as the QStringLiteral
// expectations. fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A game on a fake window with a fixed seed.
struct Fixture {
    // Declared before game because members are initialised in declaration order and game is
    // constructed with this window. The window is also destroyed last.
    FakeWindow window;
    QuizGame game{window};
    // Seeding follows the construction of game, so the first StartGame already draws from the
    // chosen sequence. Two fixtures with the same seed ask the same questions.
    explicit Fixture(std::uint32_t seed = 7) { game.random().Seed(seed); }

    // The code is read at the moment of the click, so the helper always fits the question now
    // open. After a judgement the next question is already posed, unless the reveal is held or the
    // game has ended, so calls can simply follow one another.
    void answerRight() { window.Click(game, game.AnswerCode()); }
    void answerWrong() { window.Click(game, WrongFor(game.AnswerCode())); }
};

}  // namespace

// Qt Test runs each private slot as a test. A slot named with the suffix _data fills the table for
// its namesake, which then runs once per row; the QFETCH names and types must match the columns. A
// failed QCOMPARE or QVERIFY returns only from the function it stands in, so the checks stay in
// the slots themselves.
class TestGame : public QObject {
    Q_OBJECT

  private slots:
    void statusTexts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using kenmei::FormatAtari;
        using kenmei::FormatLimit;
        using kenmei::FormatTen;
        // The number is right-aligned to five places, and a longer one widens the text instead of
        // losing digits.
        QTest::newRow("ten 0") << Q(FormatTen(0)) << QStringLiteral("    0 点");
        QTest::newRow("ten 1300") << Q(FormatTen(1300)) << QStringLiteral(" 1300 点");
        QTest::newRow("ten 12345") << Q(FormatTen(12345)) << QStringLiteral("12345 点");
        QTest::newRow("ten 123456 not cut") << Q(FormatTen(123456)) << QStringLiteral("123456 点");
        // The limit is a whole number of tenths of a second: 243 is shown as 24.3. Below ten
        // seconds a second blank keeps the width, and 5 still gets its leading zero.
        QTest::newRow("limit 300") << Q(FormatLimit(300, ".")) << QStringLiteral(" 30.0 秒");
        QTest::newRow("limit 299") << Q(FormatLimit(299, ".")) << QStringLiteral(" 29.9 秒");
        QTest::newRow("limit 243") << Q(FormatLimit(243, ".")) << QStringLiteral(" 24.3 秒");
        QTest::newRow("limit 99") << Q(FormatLimit(99, ".")) << QStringLiteral("  9.9 秒");
        QTest::newRow("limit 5") << Q(FormatLimit(5, ".")) << QStringLiteral("  0.5 秒");
        QTest::newRow("limit 0") << Q(FormatLimit(0, ".")) << QStringLiteral("  0.0 秒");
        QTest::newRow("limit comma") << Q(FormatLimit(243, ",")) << QStringLiteral(" 24,3 秒");
        // This separator takes more than one byte in UTF-8, yet the two leading blanks must
        // remain: the padding may not count bytes.
        QTest::newRow("limit wide separator")
            << Q(FormatLimit(5, "٫")) << QStringLiteral("  0٫5 秒");
        QTest::newRow("limit, the locale gives no separator")
            << Q(FormatLimit(243, "")) << QStringLiteral(" 24.3 秒");
        QTest::newRow("atari 0/0") << Q(FormatAtari(0, 0)) << QStringLiteral(" 0／ 0");
        QTest::newRow("atari 3/7") << Q(FormatAtari(3, 7)) << QStringLiteral(" 3／ 7");
        QTest::newRow("atari 9/12") << Q(FormatAtari(9, 12)) << QStringLiteral(" 9／12");
        QTest::newRow("atari 20/20") << Q(FormatAtari(20, 20)) << QStringLiteral("20／20");
        QTest::newRow("reveal") << Q(kenmei::RevealText("13 東 京 都"))
                                << QStringLiteral("13 東 京 都 でした");
    }
    void statusTexts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void startingAGame() {
        Fixture f;
        f.window.choice = 5;  // left over from before the game
        f.game.StartGame();
        QCOMPARE(Q(f.window.atari), QStringLiteral(" 0／ 0"));
        QCOMPARE(Q(f.window.ten), QStringLiteral("    0 点"));
        QCOMPARE(Q(f.window.limit), QStringLiteral(" 30.0 秒"));
        // The view is first set to 10 and posing a question moves it on by 10, so the first
        // question stands at 20.
        QCOMPARE(f.window.viewTop, 20);
        QCOMPARE(f.window.viewLeft, 0);
        QVERIFY(!f.window.beginEnabled);
        QVERIFY(f.window.choicesEnabled);
        // -1 means that no choice is marked; the leftover 5 must not survive into the first
        // question.
        QCOMPARE(f.window.choice, -1);
        QVERIFY(f.window.timerOn);
        QVERIFY(f.game.Playing());
        QCOMPARE(int(f.game.QuestionCount()), 1);
        QCOMPARE(f.window.silhouette, int(f.game.AnswerCode()));
        QVERIFY(f.game.AnswerCode() >= 1 && f.game.AnswerCode() <= 47);
    }

    void operationOrder() {
        Fixture f;
        f.game.StartGame();
        // The first four entries reset the game as a whole; from "choices off" on, the same steps
        // recur for each question. The timer starts last, when the question is completely set up.
        const std::vector<std::string> start = {"begin off",    "top 10",         "atari  0／ 0",
                                                "ten     0 点", "choices off",    "clear choice",
                                                "choices on",   "silhouette",     "top 20",
                                                "left 0",       "limit  30.0 秒", "timer on"};
        QCOMPARE(f.window.log, start);

        f.window.log.clear();
        f.answerWrong();
        // The timer stops before the reveal, so no time runs while the message is up. The count
        // changes only after it, which is why the third entry already reads 0／ 1.
        QCOMPARE(f.window.log.at(0), std::string("timer off"));
        QVERIFY(f.window.log.at(1).rfind("reveal ", 0) == 0);
        QCOMPARE(f.window.log.at(2), std::string("atari  0／ 1"));
        const std::vector<std::string> next(f.window.log.begin() + 3, f.window.log.end());
        const std::vector<std::string> expectedNext = {
            "choices off", "clear choice", "choices on",     "silhouette",
            "top 30",      "left 0",       "limit  30.0 秒", "timer on"};
        QCOMPARE(next, expectedNext);
    }

    // Boxes that do not wait (the browser's): the judgement stops at the
    // message and goes on, in the same order, only when it is closed.
    void heldRevealGoesOnWhenClosed() {
        Fixture waiting;
        Fixture held;
        held.window.holdReveals = true;
        // Both fixtures use the default seed, so the same answers to the same questions must leave
        // identical logs. The waiting game plays to its end before the held one starts.
        for (Fixture* f : {&waiting, &held}) {
            f->game.StartGame();
            for (int q = 0; q < 20; ++q) {
                if (q % 3 == 0) {
                    f->answerRight();
                    continue;
                }
                // The last round, q = 19, is a wrong answer (19 % 3 = 1), so in the held game the
                // end of the game, too, runs from CloseReveal.
                q % 3 == 1 ? f->answerWrong() : f->window.Tick(f->game, 300);
                if (f == &held) {
                    const std::size_t logged = f->window.log.size();
                    QVERIFY(f->window.log.back().rfind("reveal ", 0) == 0);
                    QVERIFY(!f->window.timerOn);
                    // While the message is open the game still stands on the judged question: the
                    // count is unchanged and the game is not over, even in the twentieth round.
                    QCOMPARE(int(f->game.QuestionCount()), q + 1);
                    QVERIFY(f->game.Playing());
                    f->window.Tick(f->game, 5);  // the timer is off: no tick comes
                    QCOMPARE(f->window.log.size(), logged);
                    f->window.CloseReveal();
                }
            }
        }
        QCOMPARE(held.window.log, waiting.window.log);
        QVERIFY(!held.game.Playing());
        QCOMPARE(Q(held.window.atari), Q(waiting.window.atari));
    }

    void rightAnswer_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("points");
        // A right answer earns 1000 points plus one for each tick left of 300: after 57 ticks 243
        // remain, which gives 1243. The smallest award is 1001, because the 300th tick ends the
        // question.
        QTest::newRow("before the first tick") << 0 << QStringLiteral(" 30.0 秒") << 1300;
        QTest::newRow("after 57 ticks") << 57 << QStringLiteral(" 24.3 秒") << 1243;
        QTest::newRow("on the last tick before time-out")
            << 299 << QStringLiteral("  0.1 秒") << 1001;
    }
    void rightAnswer() {
        QFETCH(int, ticks);
        QFETCH(QString, limit);
        QFETCH(int, points);
        Fixture f;
        f.game.StartGame();
        f.window.Tick(f.game, ticks);
        QCOMPARE(Q(f.window.limit), limit);
        // Each tick moves the view two units to the left edge's count: 57 ticks give 114.
        QCOMPARE(f.window.viewLeft, 2 * ticks);
        f.window.log.clear();
        f.answerRight();
        QCOMPARE(f.window.log.at(0), std::string("timer off"));
        QCOMPARE(f.game.TenTotal(), points);
        QCOMPARE(Q(f.window.ten), QStringLiteral("%1 点").arg(points, 5));
        QCOMPARE(Q(f.window.atari), QStringLiteral(" 1／ 1"));
        // Only wrong answers and time-outs bring up a message; a right answer goes straight on.
        QVERIFY(f.window.reveals.empty());
        // The next question follows at once.
        QCOMPARE(int(f.game.QuestionCount()), 2);
        QCOMPARE(f.window.viewTop, 30);
        QCOMPARE(f.window.viewLeft, 0);
        QCOMPARE(f.window.choice, -1);
        QCOMPARE(Q(f.window.limit), QStringLiteral(" 30.0 秒"));
        QVERIFY(f.window.timerOn);
    }

    void timeOut() {
        Fixture f;
        f.game.StartGame();
        // 299 ticks leave one tenth of a second and no judgement; the single tick that follows
        // brings the limit to zero and closes the question.
        f.window.Tick(f.game, 299);
        QVERIFY(f.window.reveals.empty());
        f.window.Tick(f.game, 1);
        QCOMPARE(f.window.reveals.size(), std::size_t{1});
        // The fake window notes its state at the moment of the reveal. By the time Tick returns
        // the next question has overwritten the captions, so what the player saw beside the
        // message can only be checked here.
        const FakeWindow::RevealSeen& r = f.window.reveals[0];
        QCOMPARE(Q(r.limitCaption), QStringLiteral("  0.0 秒"));
        QCOMPARE(r.viewLeft, 600);
        QVERIFY(!r.timerOn);
        // The question is counted after its message, so the reveal still shows 0／ 0 and the window
        // afterwards 0／ 1.
        QCOMPARE(Q(r.atariCaption), QStringLiteral(" 0／ 0"));
        QCOMPARE(r.choiceIndex, -1);
        QCOMPARE(Q(r.text), Q(kenmei::RevealText(kenmei::PrefectureEntry(r.silhouette))));
        QCOMPARE(f.game.TenTotal(), 0);
        QCOMPARE(Q(f.window.ten), QStringLiteral("    0 点"));
        QCOMPARE(Q(f.window.atari), QStringLiteral(" 0／ 1"));
        QCOMPARE(f.window.viewTop, 30);
        QCOMPARE(f.window.viewLeft, 0);
        QCOMPARE(f.game.LimitTicks(), 300);
    }

    void wrongChoices_data() {
        QTest::addColumn<bool>("entryZero");
        QTest::newRow("another prefecture") << false;
        // Entry 0 matches no question, since codes run from 1 to 47, but choosing it is judged as
        // a wrong answer and not ignored.
        QTest::newRow("the unlabelled entry 0") << true;
    }
    void wrongChoices() {
        QFETCH(bool, entryZero);
        Fixture f;
        f.game.StartGame();
        f.window.Tick(f.game, 10);
        const int code = f.game.AnswerCode();
        const int chosen = entryZero ? 0 : WrongFor(code);
        f.window.Click(f.game, chosen);
        QCOMPARE(f.window.reveals.size(), std::size_t{1});
        const FakeWindow::RevealSeen& r = f.window.reveals[0];
        QCOMPARE(Q(r.text),
                 Q(std::string(kenmei::PrefectureEntry(code))) + QStringLiteral(" でした"));
        QCOMPARE(r.choiceIndex, chosen);  // still marked while the message is up
        QCOMPARE(Q(r.limitCaption), QStringLiteral(" 29.0 秒"));
        QVERIFY(!r.timerOn);
        QCOMPARE(f.game.TenTotal(), 0);
        QCOMPARE(f.window.choice, -1);  // cleared as the next question is posed
        QCOMPARE(Q(f.window.atari), QStringLiteral(" 0／ 1"));
    }

    void choicesOutsideAGameChangeNothing() {
        Fixture f;
        // The click marks the entry in the window, but without a running game it is not judged:
        // nothing is logged and no question is counted.
        f.window.Click(f.game, 12);
        QCOMPARE(f.window.choice, 12);
        QVERIFY(f.window.log.empty());
        QCOMPARE(int(f.game.QuestionCount()), 0);

        f.game.StartGame();
        for (int q = 0; q < 20; ++q) {
            f.answerRight();
        }
        QVERIFY(!f.game.Playing());
        f.window.log.clear();
        // The last choice was the right answer to question 20. Judging it again would add points,
        // so the unchanged total of 26000 shows that the finished game ignores it.
        const int lastChoice = f.window.choice;
        f.window.Click(f.game, 0);
        f.window.Click(f.game, lastChoice);
        QVERIFY(f.window.log.empty());
        QCOMPARE(f.game.TenTotal(), 20 * 1300);
    }

    void twentiethJudgementEndsTheGame() {
        Fixture f;
        f.game.StartGame();
        int right = 0;
        for (int q = 1; q <= 20; ++q) {
            QCOMPARE(int(f.game.QuestionCount()), q);
            QCOMPARE(f.window.viewTop, 10 + 10 * q);
            // Mixing the three ways to close a question gives 7 time-outs, 7 right and 6 wrong
            // answers, hence 13 reveals. Question 20 is a time-out (20 % 3 = 2), which fixes the
            // final state checked below.
            if (q % 3 == 2) {
                f.window.Tick(f.game, 300);  // time-out
            } else if (q % 3 == 1) {
                f.answerRight();
                ++right;
            } else {
                f.answerWrong();
            }
        }
        QVERIFY(!f.game.Playing());
        QVERIFY(f.window.beginEnabled);
        QVERIFY(!f.window.timerOn);
        QCOMPARE(f.window.silhouettesShown, 20);
        QCOMPARE(int(f.game.QuestionCount()), 20);
        QCOMPARE(Q(f.window.atari), QStringLiteral("%1／20").arg(right, 2));
        QCOMPARE(f.window.reveals.size(), std::size_t(20 - right));
        // The last question timed out: its reveal came before the count of 20.
        QCOMPARE(Q(f.window.reveals.back().atariCaption), QStringLiteral("%1／19").arg(right, 2));
        QCOMPARE(f.window.log.back(), std::string("begin on"));
        // 10 + 10 * 20: the view stays at the twentieth question, as no further one is posed.
        QCOMPARE(f.window.viewTop, 210);
        QCOMPARE(f.window.viewLeft, 600);  // the last question timed out
        QCOMPARE(Q(f.window.limit), QStringLiteral("  0.0 秒"));
        // The mark was cleared when question 20 was posed, and a time-out sets none.
        QCOMPARE(f.window.choice, -1);
    }

    void highestScoreAndASecondGame() {
        Fixture f;
        f.game.StartGame();
        for (int q = 0; q < 20; ++q) {
            f.answerRight();
        }
        QCOMPARE(Q(f.window.ten), QStringLiteral("26000 点"));
        QCOMPARE(Q(f.window.atari), QStringLiteral("20／20"));
        // Marks are cleared when a question is posed, and after the twentieth none follows.
        QCOMPARE(f.window.choice, int(f.game.AnswerCode()));  // the last choice stays marked

        f.game.StartGame();
        QCOMPARE(Q(f.window.ten), QStringLiteral("    0 点"));
        QCOMPARE(Q(f.window.atari), QStringLiteral(" 0／ 0"));
        QCOMPARE(f.window.viewTop, 20);
        QCOMPARE(f.window.viewLeft, 0);
        QCOMPARE(int(f.game.QuestionCount()), 1);
        QCOMPARE(f.game.TenTotal(), 0);
        QCOMPARE(int(f.game.AtariCount()), 0);
    }

    void timerFailureLeavesTheQuestionJudgeable() {
        Fixture f;
        f.window.failTimer = true;
        // Starting the timer is the last step of posing a question, so the exception leaves the
        // limit, the count and the answer in place. The question can still be judged, with the
        // full 1300 points as no tick has passed, and the next one starts the timer normally.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.game.StartGame());
        QCOMPARE(Q(f.window.limit), QStringLiteral(" 30.0 秒"));
        QCOMPARE(int(f.game.QuestionCount()), 1);
        QVERIFY(f.game.Playing());
        f.window.failTimer = false;
        f.answerRight();
        QCOMPARE(f.game.TenTotal(), 1300);
        QCOMPARE(int(f.game.QuestionCount()), 2);
    }

    void drawsEveryCodeAndNothingElse() {
        kenmei::Random random(12345);
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            // Draw(47) yields 0 to 46; adding 1 gives the prefecture codes. With 20000 draws each
            // code is expected about 425 times, so a missing one points to a fault in the range.
            const int code = random.Draw(47) + 1;
            QVERIFY(code >= 1 && code <= 47);
            seen.insert(code);
        }
        QCOMPARE(seen.size(), std::size_t{47});
    }

    void sameCodeCanComeTwiceInARow() {
        Fixture f(1);
        bool repeated = false;
        for (int game = 0; game < 50 && !repeated; ++game) {
            f.game.StartGame();
            for (int q = 0; q < 20; ++q) {
                const int before = f.game.AnswerCode();
                f.answerRight();
                // Playing is asked first because AnswerCode keeps its value after the twentieth
                // answer; without that check the end of a game would count as a repetition. Fifty
                // games offer 950 pairs of neighbouring questions, with a chance of 1 in 47 each.
                repeated = repeated || (f.game.Playing() && f.game.AnswerCode() == before);
            }
        }
        QVERIFY(repeated);
    }

    // The seeding's clock is the time of day to the millisecond: within a
    // day, close to the system's time (UTC), and it moves.
    void clockIsTheTimeOfDay() {
        constexpr qint64 kDay = 24 * 60 * 60 * 1000;
        const std::uint32_t first = kenmei::MillisecondsOfDay();
        const qint64 system = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
        QVERIFY(first < kDay);
        const qint64 apart = std::abs(system - qint64(first));
        // The shorter way round the day is taken, since midnight may fall between the two
        // readings: 86399990 and 5 are 86399985 apart directly but only 15 across midnight.
        QVERIFY2(std::min(apart, kDay - apart) < 5000, qPrintable(QString::number(apart)));
        QTRY_VERIFY_WITH_TIMEOUT(kenmei::MillisecondsOfDay() != first, 5000);
    }

    void seededGamesRepeat() {
        Fixture a(99), b(99);
        a.game.StartGame();
        b.game.StartGame();
        // The nineteenth answer still leaves both games running, so every code compared belongs to
        // an open question.
        for (int q = 0; q < 19; ++q) {
            QCOMPARE(a.game.AnswerCode(), b.game.AnswerCode());
            a.answerRight();
            b.answerRight();
        }
    }

    // Exactly one draw per question, and the games of a run go on with one
    // sequence: nothing seeds again, whatever closes the questions.
    void oneDrawPerQuestionOverTwoGames() {
        constexpr std::uint32_t kSeed = 2024;
        Fixture f(kSeed);
        // The reference generator is drawn from once per question, in step with the game. A
        // surplus or missing draw would shift the two sequences against each other, and seeding
        // anew in the second StartGame would break the match there, where draws 21 to 40 are due.
        kenmei::Random reference(kSeed);
        for (int game = 1; game <= 2; ++game) {
            f.game.StartGame();
            for (int q = 1; q <= 20; ++q) {
                QCOMPARE(int(f.game.AnswerCode()), reference.Draw(47) + 1);
                QCOMPARE(f.window.silhouette, int(f.game.AnswerCode()));
                if (q % 3 == 0) {
                    f.window.Tick(f.game, 300);
                } else if (q % 3 == 1) {
                    f.answerRight();
                } else {
                    f.answerWrong();
                }
            }
            QVERIFY(!f.game.Playing());
        }
    }

    // The codes the game draws are uniform over 1 to 47: a chi-square test
    // over 20 000 questions with a fixed seed.
    void drawnCodesAreUniform() {
        Fixture f(4711);
        // 48 places let a code serve directly as the index; place 0 must stay empty. The access
        // with at() throws for a code above 47 instead of writing past the end.
        std::vector<int> counts(48, 0);
        constexpr int kGames = 1000;
        for (int game = 0; game < kGames; ++game) {
            f.game.StartGame();
            while (f.game.Playing()) {
                ++counts.at(f.game.AnswerCode());
                f.answerRight();
            }
        }
        QCOMPARE(counts[0], 0);
        // About 425.5 per code. A code drawn 450 times, for instance, adds 24.5 squared over
        // 425.5, roughly 1.4, to the sum.
        const double expected = kGames * 20 / 47.0;
        double chiSquare = 0;
        for (int code = 1; code <= 47; ++code) {
            chiSquare += (counts[code] - expected) * (counts[code] - expected) / expected;
        }
        // 46 degrees of freedom: exceeded by chance with a probability of 0.1 %.
        QVERIFY2(chiSquare < 81.4, qPrintable(QString::number(chiSquare)));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGame)
#include "tst_game.moc"
