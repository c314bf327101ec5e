#include "ui/boxes.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <memory>

#include "common/texts.h"
#include "ui/accessibility.h"
#include "ui/boxclosed.h"
#include "ui/boxstyle.h"
#include "ui/errors.h"
#include "ui/fonts.h"
#include "ui/messagebox.h"
#include "ui/overlaybox.h"
#include "ui/platform.h"
#include "ui/qtext.h"
#include "ui/title.h"

namespace kenmei {

namespace {

// The window a box belongs to: the program's visible window, if any. The box
// is its transient, so that every desktop keeps the box above it and places
// the box over it where the program cannot place it itself.
QWidget* BoxOwner() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !qobject_cast<QMessageBox*>(window)) {
            return window;
        }
    }
    return nullptr;
}

// No icon in the boxes' title bars: an empty picture, made once. On X11
// every icon a window is given leaves its scaled pixmaps in the pixmap cache,
// so a fresh icon for each box would make the memory grow with every box.
const QIcon& NoIcon() {
    static const QIcon none = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return none;
}

// What a screen reader reads of a box. The button that takes the focus
// carries the title and the spoken text as its description: a screen reader may come to the box
// only once that button has the focus, while it was still handling the click that brought the box
// up, and then reads the button alone. The text is the button's label, so
// that a screen reader that reads the whole box does not read it twice.
void SpeakWithButton(QMessageBox& box, const QString& text, const QString& spoken) {
    QPushButton* button = box.defaultButton();
    if (!button) {
        return;
    }
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setAccessibleName(UnpaddedText(text));
        label->setBuddy(button);
    }
    button->setAccessibleDescription(box.windowTitle() + QLatin1Char(' ') +
                                     (spoken.isEmpty() ? UnpaddedText(text) : spoken));
}

// A box of the program, not yet shown: the application title as its caption,
// `icon`, `text` and one "OK" that both Enter and Escape press.
std::unique_ptr<TMessageBox> MakeBox(QMessageBox::Icon icon, const QString& text,
                                     const QString& spoken, QWidget* owner, BoxOverlay* overlay) {
    auto box = std::make_unique<TMessageBox>(owner, overlay);
    box->setObjectName(icon == QMessageBox::Critical ? QStringLiteral("ErrorBox")
                                                     : QStringLiteral("RevealBox"));
    box->setWindowTitle(ApplicationTitle());
    if (icon == QMessageBox::Critical) {
        box->setStyle(ErrorBoxStyle());
    }
    box->setIcon(icon);
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    box->setWindowIcon(NoIcon());
    QPushButton* ok = box->addButton(QText(texts::kOkButton), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    SpeakWithButton(*box, text, spoken);
    if (!overlay) {
        box->setWindowModality(Qt::ApplicationModal);
    }
    return box;
}

// Shows a box and waits until it has closed; then the windows beneath hear of
// it, and `closed` runs.
void ShowBox(QMessageBox::Icon icon, const QString& text, const std::function<void()>& closed,
             const QString& spoken = {}) {
    // The message boxes are the only text in the application's own font: it
    // gets the bundled Gothic behind it when the first box is needed, not
    // while the window is starting.
    static const bool fallback =
        (RegisterBundledFonts(), UseBundledFallbackForApplicationFont(), true);
    (void)fallback;
    // Where the window system cannot be told that the box is modal, the box
    // is drawn inside its window.
    QWidget* owner = BoxOwner();
    std::unique_ptr<BoxOverlay> overlay(
        owner && Platform().boxesInsideWindow ? new BoxOverlay(owner) : nullptr);
    std::unique_ptr<TMessageBox> box = MakeBox(icon, text, spoken, owner, overlay.get());
    box->exec();
    box.reset();
    overlay.reset();
    SendBoxClosed();
    if (closed) {
        closed();
    }
}

}  // namespace

void ShowRevealBox(const QString& text, std::function<void()> closed, const QString& spoken) {
    ShowBox(QMessageBox::NoIcon, text, closed, spoken);
}

void ShowErrorBox(const QString& message) {
    ShowBox(QMessageBox::Critical, ErrorText(message), {});
}

bool InsideMessageBox(const QObject* object) {
    for (const QObject* at = object; at && at->isWidgetType(); at = at->parent()) {
        if (qobject_cast<const QMessageBox*>(at)) {
            return true;
        }
        if (static_cast<const QWidget*>(at)->isWindow()) {
            return false;
        }
    }
    return false;
}

}  // namespace kenmei
