#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include "ui/qtext.h"

#include "common/texts.h"
#include "quiz/game.h"
#include "quiz/prefectures.h"
#include "ui/formmain.h"

// What the game and its window hold at one moment: the game's six fields and
// everything the game's window operations write.
struct GameState {
    int questionCount = 0;
    int answerCode = 0;
    int atariCount = 0;
    int tenTotal = 0;
    int limitTicks = 0;
    bool playing = false;
    bool timerEnabled = false;
    bool timerRunning = false;
    bool beginEnabled = false;
    bool choicesEnabled = false;
    int itemIndex = -1;
    QPoint view;
    QString ten;
    QString limit;
    QString atari;

    static GameState Of(const kenmei::TFormMain& form) {
        const kenmei::QuizGame& g = form.Game();
        GameState s;
        s.questionCount = g.QuestionCount();
        s.answerCode = g.AnswerCode();
        s.atariCount = g.AtariCount();
        s.tenTotal = g.TenTotal();
        s.limitTicks = g.LimitTicks();
        s.playing = g.Playing();
        s.timerEnabled = form.TimerTen()->Enabled();
        s.timerRunning = form.TimerTen()->Running();
        s.beginEnabled = form.ButtonBegin()->isEnabled();
        s.choicesEnabled = form.RadioGroupKenmei()->isEnabled();
        s.itemIndex = form.RadioGroupKenmei()->ItemIndex();
        s.view = form.ImageOne()->pos();
        s.ten = form.LabelTen()->Caption();
        s.limit = form.LabelLimit()->Caption();
        s.atari = form.LabelAtari()->Caption();
        return s;
    }

    bool operator==(const GameState&) const = default;

    QString Describe() const {
        return QStringLiteral(
                   "questions %1, code %2, right %3, score %4, ticks %5, playing %6, timer %7/%8, "
                   "begin %9, choices %10, item %11, view %12,%13, [%14] [%15] [%16]")
            .arg(questionCount)
            .arg(answerCode)
            .arg(atariCount)
            .arg(tenTotal)
            .arg(limitTicks)
            .arg(playing)
            .arg(timerEnabled)
            .arg(timerRunning)
            .arg(beginEnabled)
            .arg(choicesEnabled)
            .arg(itemIndex)
            .arg(view.x())
            .arg(view.y())
            .arg(ten, limit, atari);
    }
};

// The offscreen platform warns about every message box it shows; hundreds of
// boxes would bury the test's own output. Call once the test log is set up.
inline void QuietOffscreenBoxes() {
    static QtMessageHandler next = nullptr;
    next = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("does not support propagateSizeHints"))) {
                next(type, context, message);
            }
        });
}

// The message boxes now shown.
inline QList<QMessageBox*> VisibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

// Checks the rules that hold between events whatever the player does; returns
// what is broken, or an empty text. `revealUp` tells whether the reveal box of
// this window is shown.
inline QString BrokenRule(const kenmei::TFormMain& form, bool revealUp) {
    const GameState s = GameState::Of(form);
    auto broken = [&](const char* rule) {
        return QString::fromLatin1(rule) + QStringLiteral(" | ") + s.Describe();
    };
    // While a game runs the question being posed or judged is not yet counted
    // as judged; after a game all twenty are.
    const int judged = s.playing ? s.questionCount - 1 : s.questionCount;
    const bool questionOpen = s.playing && !revealUp;
    if (!(0 <= s.atariCount && s.atariCount <= judged && judged <= s.questionCount &&
          s.questionCount <= kenmei::kQuestionsPerGame)) {
        return broken("right answers <= questions judged <= questions posed <= 20");
    }
    if (revealUp && !s.playing) {
        return broken("a reveal box is up outside a game");
    }
    if (s.timerEnabled != questionOpen || s.timerRunning != questionOpen) {
        return broken("the timer runs exactly while a question is open");
    }
    if (s.beginEnabled == s.playing) {
        return broken("the start button is enabled exactly while no game runs");
    }
    if (s.limitTicks < 0 || s.limitTicks > kenmei::kTicksPerQuestion ||
        (questionOpen && s.limitTicks < 1)) {
        return broken("remaining time within 0..300, and above 0 while a question is open");
    }
    if (questionOpen && (s.itemIndex != -1 || !s.choicesEnabled)) {
        return broken("an open question has the choice list enabled and nothing selected");
    }
    if (form.ImageOne()->size() != QSize(200, 200)) {
        return broken("the silhouette view keeps its size");
    }
    if (s.questionCount == 0) {
        // No game yet in this window: everything as the layout left it.
        if (s.view != QPoint(349, 114) || s.atari != kenmei::QText(kenmei::texts::kAtariCaption) ||
            s.ten != kenmei::QText(kenmei::texts::kTenCaption) ||
            s.limit != kenmei::QText(kenmei::texts::kLimitCaption) || s.tenTotal != 0) {
            return broken("before the first game the view and the fields are as laid out");
        }
        return {};
    }
    if (s.view.y() != kenmei::kViewTopAtStart + kenmei::kViewTopStep * s.questionCount ||
        s.view.x() != kenmei::kViewLeftStep * (kenmei::kTicksPerQuestion - s.limitTicks)) {
        return broken("the view stands where the game puts it");
    }
    if (s.answerCode < kenmei::kFirstCode || s.answerCode > kenmei::kLastCode) {
        return broken("the drawn code is 1..47");
    }
    if (s.tenTotal < 1001 * s.atariCount || s.tenTotal > 1300 * s.atariCount) {
        return broken("the score is 1001..1300 per right answer");
    }
    if (s.ten != kenmei::QText(kenmei::FormatTen(s.tenTotal)) ||
        s.limit != kenmei::QText(kenmei::FormatLimit(s.limitTicks, ".")) ||
        s.atari != kenmei::QText(kenmei::FormatAtari(s.atariCount, judged))) {
        return broken("the status fields show the game's numbers");
    }
    return {};
}
