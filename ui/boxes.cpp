#include "ui/boxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>
#include <memory>

#include "common/texts.h"
#include "ui/accessibility.h"
#include "ui/boxstyle.h"
#include "ui/fonts.h"
#include "ui/overlaybox.h"
#include "ui/placement.h"
#include "ui/platform.h"
#include "ui/qtext.h"
#include "ui/title.h"

namespace kenmei {

QString ErrorText(const QString& message) {
    return QString::fromStdString(texts::ErrorText(message.toStdString()));
}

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

// The message box of the program: a fixed dialog border with a close box and
// no other title-bar button, the caption readable in full, one button centred
// under the text, and the framed box centred on the screen where the program
// may place its windows.
class TMessageBox : public QMessageBox {
  public:
    // With an `overlay` the box is drawn in it, inside the owner.
    TMessageBox(QWidget* owner, BoxOverlay* overlay)
        : QMessageBox(owner), placement_(this, owner ? FrameOf(owner) : QMargins()) {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        if (overlay) {
            overlay->Hold(this);
        }
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text and button
        Arrange();
        if (Platform().boxReclaimsKeyboard && !keyboardWatch_) {
            keyboardWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                     [this](QWindow* focus) { ReclaimKeyboard(focus); });
        }
        placement_.Shown();
    }

    void hideEvent(QHideEvent* event) override {
        disconnect(keyboardWatch_);
        keyboardWatch_ = {};
        QMessageBox::hideEvent(event);
    }

    bool event(QEvent* event) override {
        const bool result = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest) {
            Arrange();  // the box has just laid itself out and sized itself again
        }
        return result;
    }

    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        placement_.Resized();
    }

  private:
    // One button centred under the text, the text centred in the box.
    void Arrange() {
        if (auto* buttons = findChild<QDialogButtonBox*>(); buttons && !buttons->centerButtons()) {
            buttons->setCenterButtons(true);
            // The button takes its new place at once, also in a window that
            // is up already (a box drawn inside its window).
            if (buttons->layout()) {
                buttons->layout()->activate();
            }
        }
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // As much room on the text's right as the indent that the box
            // leaves on its left, where an icon would stand.
            label->setAlignment(Qt::AlignCenter);
            const int indent = label->x() - (layout() ? layout()->contentsMargins().left() : 0);
            if (indent > 0 && label->contentsMargins().right() != indent) {
                label->setContentsMargins(0, 0, indent, 0);
            }
        }
        FitCaption();
    }

    // Room for the caption and the title bar's buttons.
    void FitCaption() {
        const int wanted = TitleBarWidth(windowTitle());
        if (width() < wanted) {
            setFixedWidth(wanted);
        }
    }

    // The keyboard has gone to another window of the program while the box is
    // up, one that the box blocks: the box asks for it back at once.
    void ReclaimKeyboard(QWindow* focus) {
        QWindow* own = windowHandle();
        if (focus && own && focus != own && isVisible() && QGuiApplication::modalWindow() == own) {
            activateWindow();
        }
    }

    BoxPlacement placement_;
    QMetaObject::Connection keyboardWatch_;
};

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

// The style of the error box: the application's, but with one stop icon for
// every box. A style loads a fresh icon each time a box asks for it (Qt 6.8's
// from its PNG files), and the box scales it to its own size: each fresh icon

// was closed, before the code that waited for it goes on.
void BoxClosed() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible()) {
            QEvent closed(kBoxClosedEvent);
            QCoreApplication::sendEvent(window, &closed);
        }
    }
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

void ShowBox(QMessageBox::Icon icon, const QString& text, std::function<void()> closed,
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
    auto box = std::make_unique<TMessageBox>(owner, overlay.get());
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
    if (Platform().boxesWait) {
        box->exec();
        box.reset();
        overlay.reset();
        BoxClosed();
        if (closed) {
            closed();
        }
        return;
    }
    // No nested loop: the box goes its own way, and what waits for it runs as
    // a handler of its own once it has closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (overlay) {
        QObject::connect(box.get(), &QDialog::finished, overlay.release(), &QObject::deleteLater);
    }
    QObject::connect(box.get(), &QDialog::finished, qApp, [closed = std::move(closed)] {
        BoxClosed();
        if (closed) {
            RunHandler(closed);
        }
    });
    box.release()->show();
}

}  // namespace

void ShowRevealBox(const QString& text, std::function<void()> closed, const QString& spoken) {
    ShowBox(QMessageBox::NoIcon, text, std::move(closed), spoken);
}

void ShowErrorBox(const QString& message) {
    ShowBox(QMessageBox::Critical, ErrorText(message), {});
}

void ShowErrorBoxFor(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        ShowErrorBox(QString::fromUtf8(caught.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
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

void RunHandler(const std::function<void()>& handler) {
    ShowingErrors(handler);
}

}  // namespace kenmei
