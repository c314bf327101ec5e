#include "ui/messagebox.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QWindow>

#include "ui/framewatch.h"
#include "ui/overlaybox.h"
#include "ui/platform.h"
#include "ui/titlebar.h"

namespace kenmei {

TMessageBox::TMessageBox(QWidget* owner, BoxOverlay* overlay)
    : QMessageBox(owner), placement_(this, owner ? FrameOf(owner) : QMargins()) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (overlay) {
        overlay->Hold(this);
    }
}

void TMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);  // sizes the box to its text and button
    Arrange();
    if (Platform().boxReclaimsKeyboard && !keyboardWatch_) {
        keyboardWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                 [this](QWindow* focus) { ReclaimKeyboard(focus); });
    }
    placement_.Shown();
}

void TMessageBox::hideEvent(QHideEvent* event) {
    disconnect(keyboardWatch_);
    keyboardWatch_ = {};
    QMessageBox::hideEvent(event);
}

bool TMessageBox::event(QEvent* event) {
    const bool result = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        Arrange();  // the box has just laid itself out and sized itself again
    }
    return result;
}

void TMessageBox::resizeEvent(QResizeEvent* event) {
    QMessageBox::resizeEvent(event);
    placement_.Resized();
}

// One button centred under the text, the text centred in the box.
void TMessageBox::Arrange() {
    if (auto* buttons = findChild<QDialogButtonBox*>(); buttons && !buttons->centerButtons()) {
        buttons->setCenterButtons(true);
        // The button takes its new place at once, also in a window that is up
        // already (a box drawn inside its window).
        if (buttons->layout()) {
            buttons->layout()->activate();
        }
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        // As much room on the text's right as the indent that the box leaves
        // on its left, where an icon would stand.
        label->setAlignment(Qt::AlignCenter);
        const int indent = label->x() - (layout() ? layout()->contentsMargins().left() : 0);
        if (indent > 0 && label->contentsMargins().right() != indent) {
            label->setContentsMargins(0, 0, indent, 0);
        }
    }
    FitCaption();
}

// Room for the caption and the title bar's buttons.
void TMessageBox::FitCaption() {
    const int wanted = TitleBarWidth(windowTitle());
    if (width() < wanted) {
        setFixedWidth(wanted);
    }
}

// The keyboard has gone to another window of the program while the box is up,
// one that the box blocks: the box asks for it back at once.
void TMessageBox::ReclaimKeyboard(QWindow* focus) {
    QWindow* own = windowHandle();
    if (focus && own && focus != own && isVisible() && QGuiApplication::modalWindow() == own) {
        activateWindow();
    }
}

}  // namespace kenmei
