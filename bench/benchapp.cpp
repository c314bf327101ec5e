// The benchmark build of Kenmei (kenmei_benchapp): the program's own libraries
// behind an entry point of its own, which puts the probe of probe.h on the
// main window through the start-up function. The shipped program has no probe.

#include <QApplication>
#include <QTimer>
#include <QTimerEvent>

#include "bench/probe.h"
#include "testsupport/boxcloser.h"
#include "ui/formmain.h"
#include "ui/startup.h"

namespace {

// Ticks of each question in the games played by hand, before it is answered.
constexpr int kTicksPerQuestion = 5;

// Whole games as the player meets them on screen, sped up: every question gets
// a few ticks, each with its repaint, then an answer, every other one wrong
// so that half the questions bring up the reveal box, which is closed as soon
// as it is up.
void PlayGames(kenmei::TFormMain& form, int count, const std::function<void(int)>& played) {
    const ModalBoxCloser closer(ModalBoxCloser::CloseBox, 0);
    constexpr auto kFlags = QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers;
    kenmei::TTimer* timer = form.TimerTen();
    for (int game = 1; game <= count; ++game) {
        if (!form.Game().Playing()) {
            form.ButtonBegin()->click();
        }
        while (form.Game().Playing()) {
            for (int t = 0; t < kTicksPerQuestion && timer->TimerId() != 0; ++t) {
                QTimerEvent tick(timer->TimerId());
                QCoreApplication::sendEvent(timer, &tick);
                QCoreApplication::processEvents(kFlags);
            }
            const int answer = form.Game().AnswerCode();
            const bool wrong = form.Game().QuestionCount() % 2 == 1;
            form.RadioGroupKenmei()->Choice(wrong ? 0 : answer)->click();
            QCoreApplication::processEvents(kFlags);
        }
        played(game);
    }
}

void ProbeMainWindow(kenmei::TFormMain& form, int argc, char** argv) {
    using kenmei::QuizGame;
    kenmei::bench::Subject subject;
    subject.window = &form;
    subject.ticker = form.TimerTen();
    subject.tickerId = [&form] { return form.TimerTen()->TimerId(); };
    subject.startTicking = [&form] { form.ButtonBegin()->click(); };
    subject.keepTicking = [&form] {
        // A question about to time out is answered right; after the
        // twentieth question a new game is started.
        const QuizGame& game = form.Game();
        if (game.Playing() && game.LimitTicks() <= 1) {
            form.RadioGroupKenmei()->Choice(game.AnswerCode())->click();
        }
        if (!game.Playing()) {
            form.ButtonBegin()->click();
        }
    };
    // A tick moves the silhouette view and rewrites the seconds field.
    subject.changing = [&form] {
        return kenmei::bench::RegionIn(form.ImageOne(), &form) |
               kenmei::bench::RegionIn(form.LabelLimit(), &form);
    };
    subject.playGames = [&form](int count, const std::function<void(int)>& played) {
        PlayGames(form, count, played);
    };
    kenmei::bench::AttachProbe(subject, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return kenmei::ProgramMain(
        argc, argv, [argc, argv](kenmei::TFormMain& form) { ProbeMainWindow(form, argc, argv); });
}
