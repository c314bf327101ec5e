#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quiz/game.h"
#include "quiz/prefectures.h"

// A window for the quiz game that records what the game does to it and
// follows the choice list's rules of delivery.
class FakeWindow : public kenmei::GameWindow {
  public:
    struct RevealSeen {
        std::string text;
        std::string limitCaption;
        std::string tenCaption;
        std::string atariCaption;
        int viewLeft;
        int choiceIndex;
        int silhouette;  // the code shown while the message is up
        bool timerOn;
    };

    bool beginEnabled = true;
    bool choicesEnabled = true;
    bool timerOn = false;
    int viewLeft = 0;  // where the game last put the view
    int viewTop = 0;
    int choice = -1;
    int silhouette = 0;
    int silhouettesShown = 0;
    std::string ten = "      点";
    std::string limit = "      秒";
    std::string atari = "／";
    std::vector<RevealSeen> reveals;
    std::vector<std::string> log;  // the operations, in order
    bool failTimer = false;        // turning the timer on throws

    void SetBeginEnabled(bool enabled) override {
        beginEnabled = enabled;
        log.push_back(enabled ? "begin on" : "begin off");
    }
    void SetViewLeft(int left) override {
        viewLeft = left;
        log.push_back("left " + std::to_string(left));
    }
    void SetViewTop(int top) override {
        viewTop = top;
        log.push_back("top " + std::to_string(top));
    }
    void ShowSilhouette(int code) override {
        silhouette = code;
        ++silhouettesShown;
        log.push_back("silhouette");
    }
    void SetChoicesEnabled(bool enabled) override {
        choicesEnabled = enabled;
        log.push_back(enabled ? "choices on" : "choices off");
    }
    void ClearChoice() override {
        choice = -1;
        log.push_back("clear choice");
    }
    int ChoiceIndex() const override { return choice; }
    void SetTenCaption(const std::string& text) override {
        ten = text;
        log.push_back("ten " + text);
    }
    void SetLimitCaption(const std::string& text) override {
        limit = text;
        log.push_back("limit " + text);
    }
    void SetAtariCaption(const std::string& text) override {
        atari = text;
        log.push_back("atari " + text);
    }
    void SetTimerEnabled(bool enabled) override {
        log.push_back(enabled ? "timer on" : "timer off");
        timerOn = enabled;
        if (enabled && failTimer) {
            throw std::runtime_error("タイマーを取得できません");
        }
    }
    void Reveal(const std::string& text, std::function<void()> closed) override {
        reveals.push_back({text, limit, ten, atari, viewLeft, choice, silhouette, timerOn});
        log.push_back("reveal " + text);
        if (holdReveals) {
            heldReveal = std::move(closed);
        } else {
            closed();
        }
    }
    // Boxes that do not wait (the browser's): the player closes the held
    // message later, with CloseReveal.
    bool holdReveals = false;
    std::function<void()> heldReveal;
    void CloseReveal() {
        auto closed = std::move(heldReveal);
        heldReveal = nullptr;
        closed();
    }

    // The player clicks entry `index`: a click on the marked entry raises
    // nothing, any other marks it and runs the choice step.
    void Click(kenmei::QuizGame& game, int index) {
        if (!choicesEnabled || index == choice) {
            return;
        }
        choice = index;
        game.ChoiceStep();
    }

    // Ticks while the timer runs, at most `count`.
    void Tick(kenmei::QuizGame& game, int count) {
        for (int i = 0; i < count && timerOn; ++i) {
            game.TickStep();
        }
    }
};
