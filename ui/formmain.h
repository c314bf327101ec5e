#pragma once

#include <QPushButton>
#include <QScrollArea>
#include <functional>
#include <string>
#include <string_view>

#include "common/layout.h"
#include "pictures/picture.h"
#include "quiz/game.h"
#include "ui/accessibility.h"
#include "ui/announcer.h"
#include "ui/clientarea.h"
#include "ui/colours.h"
#include "ui/focus.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/radiogroup.h"
#include "ui/timer.h"
#include "ui/windowplacement.h"

namespace kenmei {

// The reference client area for which every rectangle of the layout is given.
inline constexpr QSize kReferenceClientSize{layout::kReferenceClient.width,
                                            layout::kReferenceClient.height};

// The one window of the program. It owns the controls, the pictures and the
// quiz game, and is the game's window.
class TFormMain : public QScrollArea, private GameWindow {
    Q_OBJECT

  public:
    // The built-in pictures; both must have decoded. `faultHook` becomes
    // FaultHook before the creation handler runs.
    TFormMain(pictures::Picture atlas, pictures::Picture countryMap, QWidget* parent = nullptr,
              std::function<void(std::string_view)> faultHook = {});
    ~TFormMain() override;

    // The controls, by the names of the layout.
    TImage* ImageAll() const { return imageAll_; }
    TLabel* LabelBack() const { return labelBack_; }
    TImage* ImageJapan() const { return imageJapan_; }
    TImage* ImageOne() const { return imageOne_; }
    TPanel* PanelMain() const { return panelMain_; }
    TLabel* LabelTen() const { return labelTen_; }
    TLabel* LabelLimit() const { return labelLimit_; }
    TLabel* LabelAtari() const { return labelAtari_; }
    QPushButton* ButtonClose() const { return buttonClose_; }
    QPushButton* ButtonBegin() const { return buttonBegin_; }
    TRadioGroup* RadioGroupKenmei() const { return radioGroupKenmei_; }
    TTimer* TimerTen() const { return timerTen_; }
    QWidget* Client() const { return client_; }
    // What the window says to a screen reader beyond its controls.
    const TAnnouncer& Announcer() const { return *announcer_; }

    const QuizGame& Game() const { return game_; }
    // Replaces the draw's seed from the clock with a fixed one (tests, benchmarks).
    void SeedDraws(std::uint32_t seed) { game_.random().Seed(seed); }

    // The extent of the contents that scrolling works on.
    QSize ContentsExtent() const;

    // A seam for tests: called with the name of every event handler and window
    // operation as it starts; whatever it throws is handled as an error of
    // that handler.
    std::function<void(std::string_view)> FaultHook;

    // Shows the window for the first time, centred on the desktop.
    void ShowCentred();

    // Applies the desktop's palette to the controls on fixed grounds.
    void ApplyGroundColours();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Event handlers.
    void FormCreate();
    void ButtonBeginClick();
    void ButtonCloseClick();
    void TimerTenTimer();
    void RadioGroupKenmeiClick();

    // Layout.
    void CreateControls(pictures::Picture atlas, pictures::Picture countryMap);
    void CreateUpperControls(pictures::Picture atlas, pictures::Picture countryMap);
    void CreateBottomBar();
    void CreateChoiceList();
    void ConnectHandlers();
    void AlignControls();
    void UpdateExtent();
    void KeepBottomInView(int minimum, int maximum);

    void Hook(std::string_view name);
    void DisableChoicesIfDue();

    // GameWindow.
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

    TClientArea* client_ = nullptr;
    TImage* imageAll_ = nullptr;
    TLabel* labelBack_ = nullptr;
    TImage* imageJapan_ = nullptr;
    TImage* imageOne_ = nullptr;
    TPanel* panelMain_ = nullptr;
    TLabel* labelTen_ = nullptr;
    TLabel* labelLimit_ = nullptr;
    TLabel* labelAtari_ = nullptr;
    QPushButton* buttonClose_ = nullptr;
    QPushButton* buttonBegin_ = nullptr;
    TRadioGroup* radioGroupKenmei_ = nullptr;
    TTimer* timerTen_ = nullptr;

    QuizGame game_;
    bool aligning_ = false;
    bool limitTextsKept_ = false;  // the seconds field keeps its texts as drawn
    bool atBottom_ = true;
    FocusRules* focus_ = nullptr;
    TAnnouncer* announcer_ = nullptr;
    bool choicesToDisable_ = false;
    QString chosen_;  // the name chosen, while its choice is judged
    WindowPlacement placement_;
};

}  // namespace kenmei
