/*
 * Runs the quiz as a small state machine driven by the start button, the timer and the choice
 * list, and shows its state through GameWindow. StartGame clears the totals, then NextQuestion
 * draws an answer and starts the timer. TickStep, when time runs out, and ChoiceStep, on a
 * selection, both end in Judge. A right answer goes straight to FinishJudging, a wrong or late one
 * once the reveal message is closed; the next question or the end of the game follows.
 */
#include "quiz/game.h"

#include <cstdio>

#include "quiz/prefectures.h"

namespace kenmei {

namespace {

// Number of characters (code points) in a UTF-8 text.
std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so a three-byte character
        // such as 点 counts once.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::string PadLeft(std::string text, std::size_t width) {
    const std::size_t length = CodePoints(text);
    if (length < width) {
        text.insert(0, width - length, ' ');
    }
    return text;
}

}  // namespace

std::string FormatTen(int tenTotal) {
    return PadLeft(std::to_string(tenTotal), 5) + " 点";
}

std::string FormatLimit(int limitTicks, std::string_view decimalSep) {
    // The ticks are whole tenths, so the digits are exact without floating point.
    const bool negative = limitTicks < 0;
    // Negated as unsigned, since the lowest int has no positive counterpart and negating it as int
    // would overflow.
    const unsigned ticks =
        negative ? 0u - static_cast<unsigned>(limitTicks) : static_cast<unsigned>(limitTicks);
    std::string number = negative ? "-" : "";
    number += std::to_string(ticks / 10);
    number += decimalSep.empty() ? "." : decimalSep;  // "." where the locale gives none
    number += std::to_string(ticks % 10);
    return PadLeft(std::move(number), 5) + " 秒";
}

std::string FormatAtari(int atariCount, int questionCount) {
    return PadLeft(std::to_string(atariCount), 2) + "／" +
           PadLeft(std::to_string(questionCount), 2);
}

std::string RevealText(std::string_view entry) {
    return std::string(entry) + " でした";
}

void QuizGame::StartGame() {
    window_.SetBeginEnabled(false);
    atariCount_ = 0;
    tenTotal_ = 0;
    questionCount_ = 0;
    viewTop_ = kViewTopAtStart;
    window_.SetViewTop(viewTop_);
    ShowAtari();
    ShowTen();
    playing_ = true;
    NextQuestion();
}

void QuizGame::NextQuestion() {
    ++questionCount_;
    window_.SetChoicesEnabled(false);
    window_.ClearChoice();
    window_.SetChoicesEnabled(true);
    // Draw gives 0 to 46, so the code is 1 to 47 and the unlabelled entry 0 is never the answer.
    answerCode_ = static_cast<std::uint8_t>(random_.Draw(kLastCode) + 1);
    window_.ShowSilhouette(answerCode_);
    // The step comes before the first question too: question 1 stands at 20, question 20 at 210.
    viewTop_ += kViewTopStep;
    window_.SetViewTop(viewTop_);
    viewLeft_ = 0;
    window_.SetViewLeft(viewLeft_);
    limitTicks_ = kTicksPerQuestion;
    ShowLimit();
    window_.SetTimerEnabled(true);
}

void QuizGame::TickStep() {
    --limitTicks_;
    ShowLimit();
    viewLeft_ += kViewLeftStep;
    window_.SetViewLeft(viewLeft_);
    if (limitTicks_ <= 0) {
        Judge(false);
    }
}

void QuizGame::ChoiceStep() {
    if (!playing_) {
        return;
    }
    Judge(window_.ChoiceIndex() == static_cast<int>(answerCode_));
}

void QuizGame::Judge(bool right) {
    // Stopped first, so that no tick counts down or judges the question again while the reveal
    // message is open.
    window_.SetTimerEnabled(false);
    if (right) {
        ++atariCount_;
        // The ticks left are a bonus: a right answer after 100 ticks adds 200 + 1000 = 1200
        // points.
        tenTotal_ += limitTicks_ + kPointsPerRightAnswer;
        ShowTen();
    } else {
        // The judgement goes on once the player has closed the message.
        window_.Reveal(RevealText(PrefectureEntry(answerCode_)), [this] { FinishJudging(); });
        return;
    }
    FinishJudging();
}

void QuizGame::FinishJudging() {
    ShowAtari();
    if (questionCount_ < kQuestionsPerGame) {
        NextQuestion();
    } else {
        EndGame();
    }
}

void QuizGame::EndGame() {
    playing_ = false;
    window_.SetBeginEnabled(true);
}

void QuizGame::ShowTen() {
    window_.SetTenCaption(FormatTen(tenTotal_));
}

void QuizGame::ShowLimit() {
    window_.SetLimitCaption(FormatLimit(limitTicks_, decimalSep_));
}

void QuizGame::ShowAtari() {
    // Written at the start and after each judgement, so the second number
    // counts the questions judged.
    window_.SetAtariCaption(FormatAtari(atariCount_, questionCount_));
}

}  // namespace kenmei
