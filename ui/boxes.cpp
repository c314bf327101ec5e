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
#include "ui/boxstyle.h"
#include "ui/fonts.h"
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
    explicit TMessageBox(QWidget* owner)
        : QMessageBox(owner), placement_(this, owner ? FrameOf(owner) : QMargins()) {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
        if (auto* buttons = findChild<QDialogButtonBox*>()) {
            buttons->setCenterButtons(true);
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

void ShowBox(QMessageBox::Icon icon, const QString& text, std::function<void()> closed) {
    // The message boxes are the only text in the application's own font: it
    // gets the bundled Gothic behind it when the first box is needed, not
    // while the window is starting.
    static const bool fallback =
        (RegisterBundledFonts(), UseBundledFallbackForApplicationFont(), true);
    (void)fallback;
    auto box = std::make_unique<TMessageBox>(BoxOwner());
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
    box->setWindowModality(Qt::ApplicationModal);
    if (Platform().boxesWait) {
        box->exec();
        box.reset();
        BoxClosed();
        if (closed) {
            closed();
        }
        return;
    }
    // No nested loop: the box goes its own way, and what waits for it runs as
    // a handler of its own once it has closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box.get(), &QDialog::finished, qApp, [closed = std::move(closed)] {
        BoxClosed();
        if (closed) {
            RunHandler(closed);
        }
    });
    box.release()->show();
}

}  // namespace

void ShowRevealBox(const QString& text, std::function<void()> closed) {
    ShowBox(QMessageBox::NoIcon, text, std::move(closed));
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

void RunHandler(const std::function<void()>& handler) {
    ShowingErrors(handler);
}

}  // namespace kenmei
