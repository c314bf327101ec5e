#pragma once

// The game's window in the browser: the page's own elements (index.html),
// named as the desktop's controls, driven through the page's script
// (web/page.js, Module.page), which hands the player's events back here.

#include <emscripten/val.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pictures/picture.h"
#include "quiz/game.h"

namespace kenmei::web {

class PageWindow final : public GameWindow {
  public:
    PageWindow();

    // Runs before each handler and each of the window's operations, with its
    // name; the tests' program makes it throw (web/probe.cpp).
    std::function<void(std::string_view)> FaultHook;

    // The decoded built-in pictures, filled in by the page before Create.
    pictures::Picture& Atlas() { return atlas_; }
    pictures::Picture& Map() { return map_; }

    // The window made, as the desktop's FormCreate leaves it; again after 終了.
    void Create();

    // The player's events, each run as a handler of its own: what it throws
    // is shown in the error box and the page goes on.
    void BeginClick();
    void CloseClick();
    void TimerTick();
    void ChoiceClick();
    void BoxClosed();

    // GameWindow
    void SetBeginEnabled(bool enabled) override;
    void SetViewLeft(int left) override;
    void SetViewTop(int top) override;
    void ShowSilhouette(int code) override;
    void SetChoicesEnabled(bool enabled) override;
    void ClearChoice() override;
    int ChoiceIndex() const override;
    void SetTenCaption(const std::string& text) override;
    void SetLimitCaption(const std::string& text) override;
    void SetAtariCaption(const std::string& text) override;
    void SetTimerEnabled(bool enabled) override;
    void Reveal(const std::string& text, std::function<void()> closed) override;

  private:
    void RunHandler(const std::function<void()>& handler);
    void Hook(std::string_view name);
    void Draw(const char* id, const pictures::Picture& picture);

    emscripten::val page_;  // Module.page
    pictures::Picture atlas_;
    pictures::Picture map_;
    pictures::Picture view_;
    std::unique_ptr<QuizGame> game_;
    std::function<void()> closed_;  // what waits for the reveal box
    // The name read for the choice being answered, while its click is handled:
    // the reveal box names it (the box takes the focus before the choice is read).
    std::string chosen_;
};

// The one window of the page.
PageWindow& Window();

}  // namespace kenmei::web
