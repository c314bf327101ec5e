#pragma once

// The quiz game, playable without a window. Its names follow the window's
// controls, whose role words are partly romanised Japanese:
//   Ten     点, points: TenTotal is the score, FormatTen its text, LabelTen
//           shows it.
//   Atari   当たり, a hit: a right answer; AtariCount, LabelAtari.
//   Limit   the time limit: LimitTicks are the ticks left of the question,
//           LabelLimit shows them in seconds.
//   Kenmei  県名, a prefecture's name: RadioGroupKenmei is the choice list.
//   TimerTen  the 100 ms timer; one tick is one firing of it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quiz/random.h"

namespace kenmei {

// What the game may do to its window. The main window implements it on its
// named controls; tests implement it with a recording fake.
class GameWindow {
  public:
    virtual ~GameWindow() = default;

    virtual void SetBeginEnabled(bool enabled) = 0;  // ButtonBegin

    // ImageOne: where the silhouette view stands, in client coordinates.
    virtual void SetViewLeft(int left) = 0;
    virtual void SetViewTop(int top) = 0;
    virtual void ShowSilhouette(int code) = 0;

    virtual void SetChoicesEnabled(bool enabled) = 0;  // RadioGroupKenmei
    virtual void ClearChoice() = 0;                    // ItemIndex := -1, no choice event
    virtual int ChoiceIndex() const = 0;               // ItemIndex

    virtual void SetTenCaption(const std::string& text) = 0;    // LabelTen
    virtual void SetLimitCaption(const std::string& text) = 0;  // LabelLimit
    virtual void SetAtariCaption(const std::string& text) = 0;  // LabelAtari

    // TimerTen. Turning it on may throw when the system has no timer to give.
    virtual void SetTimerEnabled(bool enabled) = 0;

    // Shows the reveal message; `closed` runs once the player has closed it,
    // and nothing reaches the game before that. Where boxes run an event loop
    // of their own (the desktop), `closed` has run when Reveal returns; in the
    // browser, which has none, Reveal returns at once and `closed` runs later,
    // from the box.
    virtual void Reveal(const std::string& text, std::function<void()> closed) = 0;
};

// The game's fixed numbers.
inline constexpr int kQuestionsPerGame = 20;
inline constexpr int kTicksPerQuestion = 300;
inline constexpr int kPointsPerRightAnswer = 1000;
inline constexpr int kViewTopAtStart = 10;
inline constexpr int kViewTopStep = 10;
inline constexpr int kViewLeftStep = 2;

// The status and reveal texts, UTF-8.
std::string FormatTen(int tenTotal);  // "%5d 点"
// "%5.1f 秒" with the locale's decimal separator, "." when that is empty.
std::string FormatLimit(int limitTicks, std::string_view decimalSep);
std::string FormatAtari(int atariCount, int questionCount);  // "%2d／%2d"
std::string RevealText(std::string_view entry);              // entry + " でした"

// One game of twenty questions, played on a GameWindow.
class QuizGame {
  public:
    explicit QuizGame(GameWindow& window) : window_(window) {}

    // Seeds the draw from the time of day; done once, when the window is made.
    void Seed() { random_.SeedFromClock(); }
    Random& random() { return random_; }

    // The separator that the seconds field puts before the tenths.
    void SetDecimalSeparator(std::string sep) { decimalSep_ = std::move(sep); }
    const std::string& DecimalSeparator() const { return decimalSep_; }

    void StartGame();   // the start button was clicked
    void TickStep();    // one tick of the timer
    void ChoiceStep();  // the player selected an entry of the choice list

    std::uint8_t QuestionCount() const { return questionCount_; }
    std::uint8_t AnswerCode() const { return answerCode_; }
    std::uint8_t AtariCount() const { return atariCount_; }
    std::int32_t TenTotal() const { return tenTotal_; }
    std::int32_t LimitTicks() const { return limitTicks_; }
    bool Playing() const { return playing_; }

  private:
    void NextQuestion();
    void Judge(bool right);
    void FinishJudging();
    void EndGame();
    void ShowTen();
    void ShowLimit();
    void ShowAtari();

    GameWindow& window_;
    Random random_;
    std::string decimalSep_ = ".";

    std::uint8_t questionCount_ = 0;
    std::uint8_t answerCode_ = 0;
    std::uint8_t atariCount_ = 0;
    std::int32_t tenTotal_ = 0;
    std::int32_t limitTicks_ = 0;
    bool playing_ = false;
    // Where the game has put the silhouette view.
    int viewLeft_ = 0;
    int viewTop_ = 0;
};

}  // namespace kenmei
