#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <memory>

#include "pictures/qimage.h"
#include "testsupport/boxcloser.h"
#include "ui/fonts.h"
#include "ui/formmain.h"
#include "ui/platform.h"

// Closes every message box that comes up, remembering what it showed.
class BoxCloser : public QObject {
  public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
        bool defaultIsEscape;
    };
    std::vector<Seen> seen;
    std::function<void()> whileUp;  // runs while a box is up, before it is closed

  private:
    void Close(QMessageBox& box) {
        QStringList buttons;
        for (QAbstractButton* b : box.buttons()) {
            buttons << b->text();
        }
        seen.push_back({box.windowTitle(), box.text(), box.icon(), buttons,
                        box.defaultButton() && box.defaultButton() == box.escapeButton()});
        if (whileUp) {
            whileUp();
        }
        box.defaultButton()->click();
    }
    ModalBoxCloser closer_{[this](QMessageBox& box) { Close(box); }};
};

// Other window rules while it lives, then the ones from before again.
class ScopedWindowRules {
  public:
    explicit ScopedWindowRules(const kenmei::WindowRules& rules) {
        kenmei::OverridePlatform(rules);
    }
    ~ScopedWindowRules() { kenmei::OverridePlatform(before_); }
    ScopedWindowRules(const ScopedWindowRules&) = delete;
    ScopedWindowRules& operator=(const ScopedWindowRules&) = delete;

  private:
    const kenmei::WindowRules before_ = kenmei::Platform();
};

// This run's rules, with the boxes drawn inside their window or not (where
// the window system cannot be told that a box is modal).
// Whether this Qt release draws any platform's boxes inside the window: the
// window system that cannot be told that a box is modal is Wayland before Qt
// 6.8; with a later Qt the boxes are windows everywhere, and the code that
// draws them inside is not used.
inline bool BoxesInsideWindowAnywhere() {
    return kenmei::WindowRulesFor(u"wayland").boxesInsideWindow;
}

inline kenmei::WindowRules RulesWithBoxesInside(bool inside) {
    kenmei::WindowRules rules = kenmei::Platform();
    rules.boxesInsideWindow = inside;
    rules.boxReclaimsKeyboard = rules.boxReclaimsKeyboard && !inside;
    return rules;
}

// Qt's own activation of a window, at once, as a window system reports it.
// Qt 6.5 deprecates the call for programs; tests still need it.
inline void ActivateNow(QWidget* window) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

// The pictures exactly as the program loads them.
inline kenmei::pictures::Picture TestAtlas() {
    return kenmei::pictures::LoadAtlas();
}
inline kenmei::pictures::Picture TestMap() {
    return kenmei::pictures::LoadCountryMap();
}

// A main window at the reference client area, shown and active.
struct WindowFixture {
    static constexpr int kManualTimerId = 0x7fff0001;
    std::unique_ptr<kenmei::TFormMain> form;
    QSize outerSize;  // as first shown

    // With a manual timer the test alone delivers the ticks; otherwise the
    // system's timer runs as in the program.
    explicit WindowFixture(bool manualTimer = true) {
        kenmei::RegisterBundledFonts();
        kenmei::pictures::Picture atlas = TestAtlas();
        kenmei::pictures::Picture map = TestMap();
        if (atlas.isNull() || map.isNull()) {
            qFatal("the embedded pictures did not decode");
        }
        form = std::make_unique<kenmei::TFormMain>(std::move(atlas), std::move(map));
        if (manualTimer) {
            form->TimerTen()->StartSystemTimer = [](QObject*, int) { return kManualTimerId; };
            form->TimerTen()->StopSystemTimer = [](QObject*, int) {};
        }
        form->ShowCentred();
        ActivateNow(form.get());
        (void)QTest::qWaitForWindowActive(form.get());
        QCoreApplication::processEvents();
        outerSize = form->frameGeometry().size();
        // The offscreen platform has a frame of its own size: go back to the
        // reference client area.
        form->resize(kenmei::kReferenceClientSize);
        QCoreApplication::processEvents();
    }

    // One tick of the timer, delivered as the system would deliver it.
    bool Tick() {
        kenmei::TTimer* timer = form->TimerTen();
        if (!timer->Running()) {
            return false;
        }
        QTimerEvent event(timer->TimerId());
        QCoreApplication::sendEvent(timer, &event);
        return true;
    }
    void Ticks(int n) {
        for (int i = 0; i < n && Tick(); ++i) {
        }
    }

    void ClickChoice(int index) {
        QWidget* choice = form->RadioGroupKenmei()->Choice(index);
        QTest::mouseClick(choice, Qt::LeftButton, {},
                          QPoint(choice->width() / 2, choice->height() / 2));
    }
    void ClickButton(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // A key typed at whatever holds the focus, as the window would receive it.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target) {
            target = form.get();
        }
        QTest::keyClick(target, key, mods);
    }
};
