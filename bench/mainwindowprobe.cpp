#include "bench/mainwindowprobe.h"

#include "bench/probe.h"
#include "ui/formmain.h"

namespace kenmei::bench {

void ProbeMainWindow(TFormMain& form, int argc, char** argv) {
    Subject subject;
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
        return RegionIn(form.ImageOne(), &form) | RegionIn(form.LabelLimit(), &form);
    };
    AttachProbe(subject, argc, argv);
}

}  // namespace kenmei::bench
