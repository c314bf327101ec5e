/*
 * Runs the quiz on a web page by joining the game to a JavaScript page object. The page calls the
 * functions bound at the end, which reach the one PageWindow; its handlers run a step of game_
 * inside RunHandler, and the game answers through the window operations, which call methods of
 * page_. The page must fill the picture buffers before it calls create, which draws the map at
 * once, and must call create before it sends clicks or ticks, because game_ is made there.
 */
#include "web/page.h"

#include <emscripten/bind.h>

#include <exception>
#include <stdexcept>

#include "common/layout.h"
#include "common/texts.h"
#include "quiz/prefectures.h"

namespace kenmei::web {

using emscripten::val;

namespace {

val ToJs(const layout::Rect& r) {
    val rect = val::array();
    for (int v : {r.x, r.y, r.width, r.height}) {
        rect.call<void>("push", v);
    }
    return rect;
}

val ToJs(std::string_view text) {
    return val(std::string(text));  // embind passes std::string as UTF-8
}

// What the page builds its elements from: the layout's rectangles, the
// choices' cells and texts, and the window's captions.
val PageDescription() {
    val controls = val::object();
    for (const layout::Control& control : layout::kControls) {
        controls.set(std::string(control.name), ToJs(control.rect));
    }
    val choices = val::array();
    for (int i = 0; i < kPrefectureEntries; ++i) {
        val choice = val::object();
        choice.set("text", ToJs(PrefectureEntry(i)));
        choice.set("name", ToJs(texts::ChoiceAccessibleName(i, PrefectureEntry(i))));
        choice.set("cell", ToJs(layout::ChoiceCell(i)));
        choices.call<void>("push", choice);
    }
    val captions = val::object();
    captions.set("group", ToJs(texts::kChoiceListCaption));
    captions.set("begin", ToJs(texts::kBeginCaption));
    captions.set("close", ToJs(texts::kCloseCaption));
    captions.set("back", ToJs(texts::kLabelBackCaption));
    captions.set("ten", ToJs(texts::kTenCaption));
    captions.set("limit", ToJs(texts::kLimitCaption));
    captions.set("atari", ToJs(texts::kAtariCaption));
    captions.set("ok", ToJs(texts::kOkButton));
    val description = val::object();
    description.set("controls", controls);
    description.set("choices", choices);
    description.set("captions", captions);
    return description;
}

}  // namespace

// Module.page is read once, when Window() is first called, so the page must have set it before any
// bound call, pictureBuffer included.
PageWindow::PageWindow() : page_(val::module_property("page")) {}

void PageWindow::Create() {
    game_ = std::make_unique<QuizGame>(*this);
    // Drops a callback left by the previous game's box, so a later boxClosed cannot run it.
    closed_ = nullptr;
    page_.call<void>("build", PageDescription());
    view_ = {};
    RunHandler([this] {
        Hook("FormCreate");
        game_->Seed();
        page_.call<void>("setText", val("LabelBack"), ToJs(texts::kInstructions));
        // The tint goes into a copy: map_ stays as the page filled it, and a second Create after
        // CloseClick does not tint it twice.
        pictures::Picture map = map_;
        pictures::TintMap(map);
        Draw("ImageJapan", pictures::KeyOut(map));
    });
}

// Keeps exceptions from reaching the page's JavaScript: the handler stops at the step that threw,
// what it did before stays done, and a box opens. The true passed to showBox marks an error, where
// Reveal passes false. Calls may nest, as in CloseClick, where Create catches the errors of its
// own handler first.
void PageWindow::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        page_.call<void>("showBox", ToJs(texts::ErrorText(error.what())), true);
    } catch (...) {
        page_.call<void>("showBox", val(""), true);
    }
}

void PageWindow::Hook(std::string_view name) {
    // An empty FaultHook does nothing. One that throws acts as a failure of the named step, before
    // that step has touched the page.
    if (FaultHook) {
        FaultHook(name);
    }
}

void PageWindow::Draw(const char* id, const pictures::Picture& picture) {
    // The view points into the program's memory without copying, so the page must use the pixels
    // during this call; the picture is often a temporary.
    page_.call<void>("draw", val(id), picture.width, picture.height,
                     val(emscripten::typed_memory_view(picture.rgba.size(), picture.rgba.data())));
}

// ---- The player's events ----

void PageWindow::BeginClick() {
    RunHandler([this] {
        Hook("ButtonBeginClick");
        game_->StartGame();
    });
}

void PageWindow::CloseClick() {
    RunHandler([this] {
        Hook("ButtonCloseClick");
        // A page has nowhere to quit to: the window is made anew, as at start.
        Create();
    });
}

void PageWindow::TimerTick() {
    RunHandler([this] {
        Hook("TimerTenTimer");
        game_->TickStep();
    });
}

void PageWindow::ChoiceClick() {
    RunHandler([this] {
        Hook("RadioGroupKenmeiClick");
        const int index = ChoiceIndex();
        // Filled only for a marked choice during play, and before ChoiceStep, so that a Reveal
        // raised within that step can speak the choice. A Reveal from a timer tick finds it empty.
        chosen_ = game_->Playing() && index >= 0
                      ? texts::ChoiceAccessibleName(index, PrefectureEntry(index))
                      : std::string();
        // Clears chosen_ even when ChoiceStep throws, so a later Reveal cannot name an old choice.
        struct Forget {
            std::string& chosen;
            ~Forget() { chosen.clear(); }
        } forget{chosen_};
        game_->ChoiceStep();
    });
}

void PageWindow::BoxClosed() {
    // Emptied before the callback runs, so the callback can open another box through Reveal
    // without its new closed_ being lost. With nothing waiting, closing a box does nothing.
    if (auto closed = std::exchange(closed_, nullptr)) {
        RunHandler(closed);
    }
}

// ---- The game's window operations ----

void PageWindow::SetBeginEnabled(bool enabled) {
    Hook("SetBeginEnabled");
    page_.call<void>("setEnabled", val("ButtonBegin"), enabled);
}

void PageWindow::SetViewLeft(int left) {
    Hook("SetViewLeft");
    page_.call<void>("moveView", val("left"), left);
}

void PageWindow::SetViewTop(int top) {
    Hook("SetViewTop");
    page_.call<void>("moveView", val("top"), top);
}

void PageWindow::ShowSilhouette(int code) {
    Hook("ShowSilhouette");
    pictures::EnlargeTile(atlas_, code, view_);
    Draw("ImageOne", pictures::KeyOut(view_));
}

void PageWindow::SetChoicesEnabled(bool enabled) {
    Hook("SetChoicesEnabled");
    page_.call<void>("setEnabled", val("RadioGroupKenmei"), enabled);
}

void PageWindow::ClearChoice() {
    Hook("ClearChoice");
    page_.call<void>("clearChoice");
}

int PageWindow::ChoiceIndex() const {
    // The mark is kept by the page and asked for each time, with no copy here.
    return page_.call<int>("choiceIndex");
}

void PageWindow::SetTenCaption(const std::string& text) {
    Hook("SetTenCaption");
    page_.call<void>("setText", val("LabelTen"), ToJs(text));
}

void PageWindow::SetLimitCaption(const std::string& text) {
    Hook("SetLimitCaption");
    page_.call<void>("setText", val("LabelLimit"), ToJs(text));
    // The caption changes on each call, but speech is limited to chosen moments. The tick count is
    // read from the game here, so it must already match the text.
    if (texts::IsSpokenSecond(game_->LimitTicks())) {
        page_.call<void>("announce", ToJs(texts::SpokenStatus(text)));
    }
}

void PageWindow::SetAtariCaption(const std::string& text) {
    Hook("SetAtariCaption");
    page_.call<void>("setText", val("LabelAtari"), ToJs(text));
}

void PageWindow::SetTimerEnabled(bool enabled) {
    Hook("SetTimerEnabled");
    page_.call<void>("setTicking", enabled);
}

void PageWindow::Reveal(const std::string& text, std::function<void()> closed) {
    Hook("Reveal");
    // Stored before the box opens, so the callback is in place however soon the page reports the
    // closing. Reveal does not wait for the player.
    closed_ = std::move(closed);
    page_.call<void>("showBox", ToJs(text), false, ToJs(texts::SpokenReveal(chosen_, text)));
}

PageWindow& Window() {
    static PageWindow window;
    return window;
}

namespace {

// The page's picture buffers: `width` x `height` RGBA, for the page to fill.
val PictureBuffer(const std::string& name, int width, int height) {
    // Any name but "atlas" selects the map.
    pictures::Picture& picture = name == "atlas" ? Window().Atlas() : Window().Map();
    picture.width = width;
    picture.height = height;
    // Four bytes a pixel: 200 x 100 gives 80000. The returned view is not a copy, and growing
    // memory can detach it, so the page should fill it before asking for the other buffer.
    picture.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return val(emscripten::typed_memory_view(picture.rgba.size(), picture.rgba.data()));
}

}  // namespace

EMSCRIPTEN_BINDINGS(kenmei_page) {
    emscripten::function("pictureBuffer", &PictureBuffer);
    // The plus turns each lambda into a plain function pointer, from which embind can read the
    // signature.
    emscripten::function(
        "create", +[] { Window().Create(); });
    emscripten::function(
        "beginClick", +[] { Window().BeginClick(); });
    emscripten::function(
        "closeClick", +[] { Window().CloseClick(); });
    emscripten::function(
        "timerTick", +[] { Window().TimerTick(); });
    emscripten::function(
        "choiceClick", +[] { Window().ChoiceClick(); });
    emscripten::function(
        "boxClosed", +[] { Window().BoxClosed(); });
}

}  // namespace kenmei::web
