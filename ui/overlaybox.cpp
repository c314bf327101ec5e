#include "ui/overlaybox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "ui/boxes.h"

namespace kenmei {

namespace {

// The frame as Qt draws it around a box on Wayland: 3 px borders, 30 px on
// top with the caption bar, on the box's own ground, the title centred in the window text
// colour at 14 px, the close box 18 px wide, 8 px from the right; a line
// round it, which the window system's shadow draws elsewhere, sets it off
// from the window beneath.
constexpr int kBorder = 3;
constexpr int kCaptionBar = 27;
constexpr int kCloseBox = 18;
constexpr int kCloseBoxRight = 8;
constexpr int kTitlePixels = 14;

// The input that a person gives a window: what the layer holds back from
// the window beneath.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Gesture:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
    }
}

// The layers up, the innermost last: only that one takes the input.
std::vector<BoxOverlay*>& Overlays() {
    static std::vector<BoxOverlay*> overlays;
    return overlays;
}

}  // namespace

BoxOverlay::BoxOverlay(QWidget* window) : QWidget(window), window_(window) {
    setObjectName(QStringLiteral("BoxOverlay"));
    // A click anywhere on the layer leaves the focus with the box (its focus
    // proxy, once the box is held), never with the window beneath.
    setFocusPolicy(Qt::ClickFocus);
    setGeometry(window->rect());
    focusBefore_ = window->focusWidget();
    Overlays().push_back(this);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Nothing in the window takes the keyboard from the box while it is
        // up, whatever gave it the focus.
        if (up_ && Overlays().back() == this && now && OfWindow(now) && !InsideMessageBox(now)) {
            if (QWidget* focus = BoxFocus()) {
                focus->setFocus(Qt::OtherFocusReason);
            }
        }
    });
}

BoxOverlay::~BoxOverlay() {
    Leave();
}

void BoxOverlay::Leave() {
    up_ = false;
    qApp->removeEventFilter(this);
    auto& overlays = Overlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), this), overlays.end());
}

QMargins BoxOverlay::Frame() {
    return {kBorder, kBorder + kCaptionBar, kBorder, kBorder};
}

void BoxOverlay::Hold(QMessageBox* box) {
    box_ = box;
    box->setParent(this, Qt::Widget);
    box->hide();  // until it is shown, with its text and button
    // The box keeps the look of a box of its own: the application's font
    // and palette, not the window's, on its own ground.
    QFont font = QApplication::font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    box->setFont(font);
    QPalette palette = QApplication::palette();
    palette.setResolveMask(~QPalette::ResolveMask());
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    // A child shows only inside a visible parent: the layer is there first,
    // clear, and the box's showing puts it up.
    show();
    raise();
}

QWidget* BoxOverlay::BoxFocus() const {
    if (!box_) {
        return nullptr;
    }
    if (QPushButton* button = box_->defaultButton()) {
        return button;
    }
    return box_;
}

bool BoxOverlay::OfWindow(const QObject* object) const {
    if (!object || !object->isWidgetType()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == window_ || window_->isAncestorOf(widget);
}

bool BoxOverlay::OfBox(const QObject* object) const {
    return box_ && object && object->isWidgetType() &&
           (object == box_ || box_->isAncestorOf(static_cast<const QWidget*>(object)));
}

void BoxOverlay::Arrange() {
    if (!box_) {
        return;
    }
    setGeometry(window_->rect());
    const QSize framed = box_->size().grownBy(Frame());
    const int left = std::max(0, (width() - framed.width()) / 2);
    const int top = std::max(0, (height() - framed.height()) / 2);
    box_->move(left + Frame().left(), top + Frame().top());
    update();
}

void BoxOverlay::BoxShown() {
    up_ = true;
    // Assistive technology names a box by its caption, which only a window
    // has: the box inside the window is given it as its name.
    box_->setAccessibleName(box_->windowTitle());
    Arrange();
    raise();
    if (QWidget* focus = BoxFocus()) {
        setFocusProxy(focus);
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void BoxOverlay::BoxHidden() {
    up_ = false;
    setFocusProxy(nullptr);
    // The window's focus goes back to where it was before the box came up,
    // before the box's own hiding would hand it to the next control.
    QWidget* focus = QApplication::focusWidget();
    if (focusBefore_ && OfWindow(focusBefore_) && !OfBox(focusBefore_)) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    } else if (focus && OfBox(focus)) {
        focus->clearFocus();
    }
    Leave();
    hide();
}

bool BoxOverlay::Blocks(QObject* watched, QEvent* event) const {
    if (!up_ || Overlays().back() != this || !OfWindow(watched)) {
        return false;
    }
    if (event->type() == QEvent::Close && watched == window_) {
        event->ignore();  // the window stays while its box is up
        return true;
    }
    if (!IsInput(event->type())) {
        return false;
    }
    if (!OfBox(watched)) {
        return true;
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Every key goes to the box itself: none is a shortcut of the
            // window's.
            event->accept();
            return true;
        case QEvent::Shortcut:
            return true;
        case QEvent::KeyPress: {
            // Tab would move the focus out of the box into the window.
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Tab || key == Qt::Key_Backtab;
        }
        default:
            return false;
    }
}

bool BoxOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (up_ && watched == this && event->type() == QEvent::MouseButtonRelease &&
        CloseBox().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) &&
        Overlays().back() == this) {
        box_->close();  // as the close box of a box's title bar does
        return true;
    }
    if (box_ && watched == box_) {
        switch (event->type()) {
            case QEvent::Show:
                BoxShown();
                break;
            case QEvent::Hide:
                if (box_->isHidden()) {
                    BoxHidden();
                }
                break;
            case QEvent::Resize:
            case QEvent::LayoutRequest:
                Arrange();
                break;
            default:
                break;
        }
    } else if (watched == window_ && event->type() == QEvent::Resize) {
        Arrange();
    }
    if (Blocks(watched, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRect BoxOverlay::FramedBox() const {
    return box_ ? box_->geometry().marginsAdded(Frame()) : QRect();
}

QRect BoxOverlay::CloseBox() const {
    const QRect framed = FramedBox();
    return {framed.right() - kCloseBoxRight - kCloseBox + 1,
            framed.top() + kBorder + (kCaptionBar - kCloseBox) / 2, kCloseBox, kCloseBox};
}

void BoxOverlay::paintEvent(QPaintEvent*) {
    if (!box_ || !box_->isVisible()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = box_->palette();
    const QRectF framed = QRectF(FramedBox()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette.color(QPalette::Mid));
    painter.setBrush(palette.window());
    painter.drawRoundedRect(framed, kBorder, kBorder);

    QFont font = QApplication::font();
    font.setPixelSize(kTitlePixels);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    const QRect bar(FramedBox().left(), FramedBox().top() + kBorder, FramedBox().width(),
                    kCaptionBar);
    painter.drawText(bar, Qt::AlignCenter | Qt::TextSingleLine, box_->windowTitle());

    // The close box: a cross.
    const QRectF cross = QRectF(CloseBox()).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.setPen(QPen(palette.color(QPalette::WindowText), 2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

}  // namespace kenmei
