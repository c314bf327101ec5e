#include "ui/application.h"

#include <QBasicTimer>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "ui/fonts.h"
#include "ui/platform.h"
#include "ui/qtext.h"
#include "ui/texts.h"
#include "ui/waylanddialog.h"

namespace kenmei {

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath;
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + QLatin1Char('.');
    }
    return message;
}

namespace {

QString& Title() {
    static QString title;
    return title;
}

// The frame that the window system puts around `window`, once it is known.
QMargins FrameOf(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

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
    explicit TMessageBox(QWidget* owner) : QMessageBox(owner) {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // The frame of the window over which the box comes up is the best
        // guess at the box's own until the window system reports it.
        if (owner) {
            frameGuess_ = FrameOf(owner);
        }
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text and button
        Arrange();
        if (Platform().boxTellsModal) {
            TellCompositorModal(windowHandle());
        }
        if (Platform().boxReclaimsKeyboard && !keyboardWatch_) {
            keyboardWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                     [this](QWindow* focus) { ReclaimKeyboard(focus); });
        }
        if (Platform().placesWindows) {
            Centre();
            if (Platform().frameComesLate) {
                frameWatch_.start(20, this);
            }
        }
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

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != frameWatch_.timerId()) {
            QMessageBox::timerEvent(event);
            return;
        }
        // A window manager reports the frame only once it has taken the box,
        // and Qt sends no event for it; the manager may also place the box
        // itself while taking it. Look, a while, until the framed box stands
        // where it should.
        const QMargins frame = FrameOf(this);
        framed_ = !frame.isNull();
        if (framed_ && frameGeometry().topLeft() == CentredPosition()) {
            frameWatch_.stop();
        } else if (++frameLooks_ > 100) {
            frameWatch_.stop();
        } else {
            Centre();
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (isVisible() && Platform().placesWindows) {
            Centre();
        }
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

    // Room for the caption and the title bar's close box: the window system
    // draws the caption in a font of its own, often bold; where Qt draws the
    // title bar, room for its icon and buttons too.
    void FitCaption() {
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        int wanted = metrics.horizontalAdvance(windowTitle()) + 6 * metrics.height() + 24;
        if (Platform().toolkitDrawsTitleBars) {
            wanted = std::max(wanted, ToolkitTitleBarWidth(windowTitle()));
        }
        if (width() < wanted) {
            setFixedWidth(wanted);
        }
    }

    // Where the framed box stands centred on the screen.
    QPoint CentredPosition() const {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) {
            return pos();
        }
        const QRect area = screen->geometry();
        const QSize framed = size().grownBy(framed_ ? FrameOf(this) : frameGuess_);
        return {area.left() + (area.width() - framed.width()) / 2,
                area.top() + (area.height() - framed.height()) / 2};
    }

    void Centre() { move(CentredPosition()); }

    // The keyboard has gone to another window of the program while the box is
    // up, one that the box blocks: the box asks for it back at once.
    void ReclaimKeyboard(QWindow* focus) {
        QWindow* own = windowHandle();
        if (focus && own && focus != own && isVisible() && QGuiApplication::modalWindow() == own) {
            activateWindow();
        }
    }

    QMargins frameGuess_;
    bool framed_ = false;
    QBasicTimer frameWatch_;
    int frameLooks_ = 0;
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
// would leave one more scaled pixmap in the pixmap cache.
class TErrorBoxStyle : public QProxyStyle {
  public:
    explicit TErrorBoxStyle(const QString& base) : QProxyStyle(base), base_(base) {}

    const QString& Base() const { return base_; }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_MessageBoxCritical) {
            return QProxyStyle::standardIcon(which, option, widget);
        }
        if (stop_.isNull()) {
            stop_ = QProxyStyle::standardIcon(which, option, widget);
        }
        return stop_;
    }

  private:
    QString base_;
    mutable QIcon stop_;
};

// One for the application while its style stays the same (an earlier one
// stays with the application: a box may still be using it).
QStyle* ErrorBoxStyle() {
    static QPointer<TErrorBoxStyle> style;
    const QString base = QApplication::style()->name();
    if (!style || style->Base() != base) {
        style = new TErrorBoxStyle(base);
        style->setParent(qApp);
    }
    return style;
}

// The windows under a box become active again once it has closed, however it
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
    box->setWindowTitle(Title());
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

QString ApplicationTitle() {
    return Title();
}

void ShowRevealBox(const QString& text, std::function<void()> closed) {
    ShowBox(QMessageBox::NoIcon, text, std::move(closed));
}

void ShowErrorBox(const QString& message) {
    ShowBox(QMessageBox::Critical, ErrorText(message), {});
}

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
}

namespace detail {

namespace {

struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

QtMessageHandler& QtHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

std::vector<HeldMessage>& Held() {
    static std::vector<HeldMessage> held;
    return held;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        Held().push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The platform's first warning says why, "could not connect to display
    // :57" for instance; Qt's closing words only say that no platform could
    // be had. Another warning (of the locale, say) is taken only where the
    // platform said nothing.
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    const HeldMessage* said = nullptr;
    for (const HeldMessage& message : Held()) {
        if (message.type == QtDebugMsg || message.type == QtInfoMsg) {
            continue;
        }
        const bool platform =
            message.category && QLatin1String(message.category).startsWith(QLatin1String("qt.qpa"));
        if (platform) {
            said = &message;
            break;
        }
        if (!said) {
            said = &message;
        }
    }
    if (said) {
        reason = said->text;
    }
    const QString line =
        QStringLiteral("kenmei: %1: %2\n").arg(QText(texts::kNoDisplayError), reason.simplified());
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

StartupMessages::StartupMessages() {
    QtHandler() = qInstallMessageHandler(HoldMessage);
}

void StartupMessages::Release() {
    qInstallMessageHandler(QtHandler());
    std::vector<HeldMessage> held;
    held.swap(Held());
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace detail

namespace {

QtMessageHandler& PassedOnTo() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Qt's messages, less the one of the platform plugin that says nothing.
void LeaveOffIdleMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!IsIdlePlatformMessage(context.category, text)) {
        PassedOnTo()(type, context, text);
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Release();
    const QtMessageHandler previous = qInstallMessageHandler(LeaveOffIdleMessages);
    if (previous != LeaveOffIdleMessages) {  // a second application object finds it in place
        PassedOnTo() = previous;
    }
    // Not the display name: Qt would add that to the main window's caption.
    Title() = ApplicationTitle(applicationFilePath());
    if (Title().isEmpty()) {
        // No program file to name it (in the browser): the program's own name.
        Title() = ApplicationTitle(QStringLiteral("kenmei"));
    }
    setApplicationName(Title());
    // Taskbars on X11 and Wayland match the window to the installed desktop entry by this name.
    setDesktopFileName(QStringLiteral("io.github.kenmeiquiz.kenmei"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
    return false;
}

}  // namespace kenmei
