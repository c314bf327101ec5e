// The benchmark build of Kenmei (kenmei_benchapp): the program's own libraries
// behind an entry point of its own, which puts the probe of probe.h on the
// main window through the start-up function. The shipped program has no probe.

#include "bench/probe.h"
#include "ui/formmain.h"
#include "ui/startup.h"

namespace {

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
    kenmei::bench::AttachProbe(subject, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return kenmei::ProgramMain(
        argc, argv, [argc, argv](kenmei::TFormMain& form) { ProbeMainWindow(form, argc, argv); });
}
