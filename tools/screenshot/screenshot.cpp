// kenmei_screenshot: takes the picture of Kenmei's window that the README and
// the AppStream metadata show. It is the real program, built from the same
// libraries and started the same way (RunProgram), with one addition before
// the window is shown: it plays a little and then asks the X server for the
// window's pixels in the middle of a question. The first question is answered
// right after a few seconds, so that the score and the count show something;
// the picture is taken when the second question has run `ticks` ticks.
//
// It needs an X server; take_screenshot.sh beside it gives it a virtual one
// (Xvfb). To take the picture anew:
//
//     cmake --build build --target update_screenshot
//
// Usage: kenmei_screenshot OUTPUT.png [SEED [TICKS]]
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "quiz/game.h"
#include "ui/application.h"
#include "ui/formmain.h"
#include "ui/startup.h"

namespace {

// A seed whose second silhouette (Iwate) stands clear of the map and the text at 150 ticks.
constexpr unsigned long kSeed = 11;
// Ticks of the first question before its right answer, and of the second before the picture.
constexpr int kTicksBeforeAnswer = 42;
constexpr int kTicksBeforePicture = 150;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fputs("usage: kenmei_screenshot OUTPUT.png [SEED [TICKS]]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const auto seed =
        static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : kSeed);
    const int ticks = argc > 3 ? std::atoi(argv[3]) : kTicksBeforePicture;

    int qtArgc = 1;
    kenmei::TApplication app(qtArgc, argv);
    int status = 1;
    auto play = [&](kenmei::TFormMain& form) {
        form.SeedDraws(seed);
        QTimer::singleShot(0, &form, [&form] { form.ButtonBegin()->click(); });
        // Watches the game from the event loop, as a player would.
        auto* watch = new QTimer(&form);
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, &form, [&form, &status, watch, output, ticks] {
            const kenmei::QuizGame& game = form.Game();
            const int elapsed = kenmei::kTicksPerQuestion - game.LimitTicks();
            if (game.QuestionCount() == 1 && elapsed >= kTicksBeforeAnswer) {
                form.RadioGroupKenmei()->Choice(game.AnswerCode())->click();
            } else if (game.QuestionCount() == 2 && elapsed >= ticks) {
                watch->stop();
                const QPixmap picture = form.screen()->grabWindow(form.winId());
                status = picture.save(output, "PNG") ? 0 : 1;
                std::printf("%s: %d x %d, question 2 after %d ticks\n", qPrintable(output),
                            picture.width(), picture.height(), elapsed);
                form.close();
            }
        });
        watch->start();
    };
    const int code =
        kenmei::RunProgram(kenmei::pictures::LoadAtlas, kenmei::pictures::LoadCountryMap, play);
    return code != 0 ? code : status;
}
