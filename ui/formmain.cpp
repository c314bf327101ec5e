#include "ui/formmain.h"
#include "ui/qtext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "pictures/pictures.h"
#include "quiz/prefectures.h"
#include "ui/accessibility.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/platform.h"
#include "ui/texts.h"

namespace kenmei {

namespace {

const QColor kAqua(0, 255, 255);
const QColor kLime(0, 255, 0);
const QColor kLightGreen(128, 255, 128);
const QColor kRed(255, 0, 0);

// The client area's ground. It is painted, not set in the palette, so that the
// bottom bar and its buttons keep the desktop's own colours.
class TClientArea : public QWidget {
  public:
    TClientArea() { setAttribute(Qt::WA_OpaquePaintEvent); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), kAqua);
    }
};

// Heights of the bottom-aligned controls.
constexpr int kPanelHeight = layout::Find("PanelMain").rect.height;
constexpr int kChoiceListHeight = layout::Find("RadioGroupKenmei").rect.height;

QRect ToQRect(const layout::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Puts `control` where the layout has it at the reference client size.
template <typename Control>
Control* AtReference(Control* control) {
    control->setGeometry(ToQRect(layout::Find(control->objectName().toStdString()).rect));
    return control;
}

}  // namespace

TFormMain::TFormMain(QImage atlas, QImage countryMap, QWidget* parent,
                     std::function<void(std::string_view)> faultHook)
    : QScrollArea(parent), FaultHook(std::move(faultHook)), game_(*this) {
    InstallAccessibility();  // before the first control is made
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kenmei::QText(texts::kWindowCaption));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFont(PGothicFont(12));

    CreateControls(std::move(atlas), std::move(countryMap));
    // The user's locale, unless the program has set a default one (tests do).
    game_.SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    resize(kReferenceClientSize);
    setFocus(Qt::OtherFocusReason);  // the window itself, until it first becomes active
    qApp->installEventFilter(this);
    RunHandler([this] { FormCreate(); });
}

TFormMain::~TFormMain() {
    qApp->removeEventFilter(this);
}

void TFormMain::CreateControls(QImage atlas, QImage countryMap) {
    client_ = new TClientArea;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFocusPolicy(Qt::NoFocus);
    client_->resize(kReferenceClientSize);

    imageAll_ = AtReference(new TImage(client_, QStringLiteral("ImageAll"), true));
    imageAll_->Picture().SetImage(std::move(atlas));
    imageAll_->hide();

    labelBack_ = AtReference(new TLabel(client_, QStringLiteral("LabelBack")));
    labelBack_->SetColor(kAqua);
    labelBack_->SetTextColor(kRed);
    labelBack_->setFont(MinchoFont(21, true));
    labelBack_->SetCaption(kenmei::QText(texts::kLabelBackCaption));

    imageJapan_ = AtReference(new TImage(client_, QStringLiteral("ImageJapan"), false));
    imageJapan_->Picture().SetImage(std::move(countryMap));
    imageJapan_->SetGround(kAqua);  // the window's colour, which shows where the map is keyed out

    imageOne_ = AtReference(new TImage(client_, QStringLiteral("ImageOne"), true));

    panelMain_ = AtReference(new TPanel(client_, QStringLiteral("PanelMain")));

    auto statusField = [&](const char* name, QColor color, std::string_view caption) {
        auto* label = AtReference(new TLabel(panelMain_, QString::fromLatin1(name)));
        label->SetColor(color);
        label->setFont(GothicFont(19));
        label->SetCaption(kenmei::QText(caption));
        return label;
    };
    labelTen_ = statusField("LabelTen", kLime, texts::kTenCaption);
    labelLimit_ = statusField("LabelLimit", kLightGreen, texts::kLimitCaption);
    labelAtari_ = statusField("LabelAtari", kLime, texts::kAtariCaption);

    buttonClose_ = new QPushButton(kenmei::QText(texts::kCloseCaption), panelMain_);
    buttonClose_->setObjectName(QStringLiteral("ButtonClose"));
    AtReference(buttonClose_);
    buttonBegin_ = new QPushButton(kenmei::QText(texts::kBeginCaption), panelMain_);
    buttonBegin_->setObjectName(QStringLiteral("ButtonBegin"));
    AtReference(buttonBegin_);
    for (QPushButton* button : {buttonClose_, buttonBegin_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }

    radioGroupKenmei_ = new TRadioGroup(client_, QStringLiteral("RadioGroupKenmei"),
                                        kenmei::QText(texts::kChoiceListCaption));
    radioGroupKenmei_->setFont(PGothicFont(16));
    AtReference(radioGroupKenmei_);
    radioGroupKenmei_->SetColumns(8);
    QStringList items;
    for (std::string_view entry : kPrefectures) {
        items << kenmei::QText(entry);
    }
    radioGroupKenmei_->SetItems(items);

    ApplyGroundColours();

    timerTen_ = new TTimer(this, QStringLiteral("TimerTen"), 100);

    setWidget(client_);
    setWidgetResizable(true);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TFormMain::KeepBottomInView);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { atBottom_ = value == verticalScrollBar()->maximum(); });
    client_->installEventFilter(this);
    UpdateExtent();

    connect(buttonBegin_, &QPushButton::clicked, this,
            [this] { RunHandler([this] { ButtonBeginClick(); }); });
    connect(buttonClose_, &QPushButton::clicked, this,
            [this] { RunHandler([this] { ButtonCloseClick(); }); });
    timerTen_->OnTimer = [this] { RunHandler([this] { TimerTenTimer(); }); };
    radioGroupKenmei_->OnClick = [this] { RunHandler([this] { RadioGroupKenmeiClick(); }); };
}

QColor TextColourOn(const QColor& ground, const QColor& desktopText) {
    auto luminance = [](const QColor& colour) {
        auto channel = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double a = luminance(ground);
    const double b = luminance(desktopText);
    const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    return contrast >= 4.5 ? desktopText : QColor(Qt::black);
}

void TFormMain::ApplyGroundColours() {
    // The desktop's text colour where it reads on the fixed green grounds,
    // black where a dark desktop theme makes it light.
    const QColor desktopText = palette().color(QPalette::WindowText);
    labelTen_->SetTextColor(TextColourOn(kLime, desktopText));
    labelLimit_->SetTextColor(TextColourOn(kLightGreen, desktopText));
    labelAtari_->SetTextColor(TextColourOn(kLime, desktopText));

    QPalette lime = palette();
    const QColor onLime = TextColourOn(kLime, desktopText);
    lime.setColor(QPalette::Window, kLime);
    lime.setColor(QPalette::Button, kLime);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        lime.setColor(QPalette::Active, role, onLime);
        lime.setColor(QPalette::Inactive, role, onLime);
    }
    radioGroupKenmei_->setPalette(lime);
}

// ---- Event handlers ----

void TFormMain::FormCreate() {
    Hook("FormCreate");
    game_.Seed();
    labelBack_->SetCaption(kenmei::QText(texts::kInstructions));
    TintMap(imageJapan_->Picture().image());
    imageJapan_->PictureChanged();
}

void TFormMain::ButtonBeginClick() {
    Hook("ButtonBeginClick");
    game_.StartGame();
}

void TFormMain::ButtonCloseClick() {
    Hook("ButtonCloseClick");
    close();
}

void TFormMain::TimerTenTimer() {
    Hook("TimerTenTimer");
    game_.TickStep();
}

void TFormMain::RadioGroupKenmeiClick() {
    Hook("RadioGroupKenmeiClick");
    game_.ChoiceStep();
}

void TFormMain::Hook(std::string_view name) {
    if (FaultHook) {
        FaultHook(name);
    }
}

// ---- Layout ----

QSize TFormMain::ContentsExtent() const {
    int width = 0;
    int height = 0;
    for (const QWidget* control :
         {static_cast<const QWidget*>(imageJapan_), static_cast<const QWidget*>(imageOne_)}) {
        if (control->isVisibleTo(client_)) {
            width = std::max(width, control->x() + control->width());
        }
    }
    if (imageOne_->isVisibleTo(client_)) {
        height = imageOne_->y() + imageOne_->height();
    }
    return {width, height + kChoiceListHeight + kPanelHeight};
}

void TFormMain::UpdateExtent() {
    client_->setMinimumSize(ContentsExtent());
}

void TFormMain::AlignControls() {
    if (aligning_) {
        return;
    }
    aligning_ = true;
    // The controls that follow the client area's size, as the layout has them.
    const layout::Size size{client_->width(), client_->height()};
    for (const layout::Control& control : layout::kControls) {
        const bool follows = control.anchor == layout::Anchor::Bottom || control.stretchWidth ||
                             control.stretchHeight;
        if (control.parent.empty() && follows) {
            const QString name =
                QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
            client_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)
                ->setGeometry(ToQRect(layout::Place(control, size)));
        }
    }
    aligning_ = false;
}

void TFormMain::ShowCentred() {
    if (!shownOnce_) {
        shownOnce_ = true;
        PlaceOnScreen(QMargins());
    }
    show();
    FitToFrame();
}

void TFormMain::PlaceOnScreen(const QMargins& frame) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kReferenceClientSize);
        return;
    }
    // The outer size is fixed; without a frame the client area keeps the
    // reference size. Never larger than the screen's free area, though.
    const QRect available = screen->availableGeometry();
    const QSize outer = frame.isNull() ? kReferenceClientSize : kOuterSize;
    const QSize framed = outer.boundedTo(available.size());
    resize(framed.shrunkBy(frame));

    if (!Platform().placesWindows) {
        return;  // the compositor places the window
    }
    // Centred on the desktop by the size the window is meant to have, then
    // kept inside the desktop's free area (it may straddle two screens).
    const QRect desktop = screen->availableVirtualGeometry();
    const QPoint start = screen->geometry().topLeft() + StartPosition(screen->virtualSize());
    auto inside = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    move(inside(start.x(), desktop.left(), desktop.left() + desktop.width() - framed.width()),
         inside(start.y(), desktop.top(), desktop.top() + desktop.height() - framed.height()));
}

void TFormMain::FitToFrame() {
    // A window manager reports the frame only once it has taken the window:
    // the outer size is set when the frame becomes known, once.
    if (framed_ || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    const QWindow* window = windowHandle();
    const QMargins reported = window ? window->frameMargins() : QMargins();
    if (reported.isNull()) {
        return;
    }
    framed_ = true;
    const QMargins frame = DrawnFrame(reported);
    if (!frame.isNull()) {
        PlaceOnScreen(frame);
    }
}

void TFormMain::KeepBottomInView(int minimum, int maximum) {
    Q_UNUSED(minimum);
    // While the view shows the bottom of the contents, it keeps showing it as
    // they grow: the choice list and the bottom bar stay in sight on a screen
    // lower than the window.
    if (atBottom_) {
        verticalScrollBar()->setValue(maximum);
    }
}

QPoint StartPosition(QSize desktop) {
    return {std::max(0, (desktop.width() - kOuterSize.width()) / 2),
            std::max(0, (desktop.height() - kOuterSize.height()) / 2)};
}

// ---- Keyboard and focus ----

bool TFormMain::OwnsWidget(const QObject* object) const {
    if (!object || !object->isWidgetType()) {
        return false;
    }
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == this || isAncestorOf(widget);
}

bool TFormMain::CanTakeFocus(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled();
}

std::vector<QWidget*> TFormMain::TabCycle() const {
    std::vector<QWidget*> cycle{buttonClose_, buttonBegin_};
    if (radioGroupKenmei_->ItemIndex() >= 0) {
        cycle.push_back(radioGroupKenmei_->Choice(radioGroupKenmei_->ItemIndex()));
    }
    return cycle;
}

void TFormMain::MoveFocusInCycle(bool forward) {
    // The whole tab order, with the tab stops marked.
    std::vector<QWidget*> order{buttonClose_, buttonBegin_};
    for (int i = 0; i < radioGroupKenmei_->Count(); ++i) {
        order.push_back(radioGroupKenmei_->Choice(i));
    }
    const std::vector<QWidget*> stops = TabCycle();
    auto isStop = [&](QWidget* w) {
        return std::find(stops.begin(), stops.end(), w) != stops.end() && CanTakeFocus(w);
    };
    const int n = static_cast<int>(order.size());
    const auto found = std::find(order.begin(), order.end(), focusWidget());
    int at = found == order.end() ? (forward ? -1 : n) : static_cast<int>(found - order.begin());
    for (int step = 0; step < n; ++step) {
        at = forward ? at + 1 : at - 1;
        if (at >= n) {
            at = 0;
        } else if (at < 0) {
            at = n - 1;
        }
        if (isStop(order[static_cast<std::size_t>(at)])) {
            order[static_cast<std::size_t>(at)]->setFocus(forward ? Qt::TabFocusReason
                                                                  : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TFormMain::MoveFocusAmongSiblings(QWidget* focused, bool forward) {
    std::vector<QWidget*> siblings;
    if (focused == buttonClose_ || focused == buttonBegin_) {
        siblings = {buttonClose_, buttonBegin_};
    } else if (auto* choice = qobject_cast<TChoice*>(focused)) {
        for (int i = 0; i < radioGroupKenmei_->Count(); ++i) {
            siblings.push_back(radioGroupKenmei_->Choice(i));
        }
        Q_UNUSED(choice);
    } else {
        return;
    }
    const int n = static_cast<int>(siblings.size());
    int at =
        static_cast<int>(std::find(siblings.begin(), siblings.end(), focused) - siblings.begin());
    for (int step = 1; step < n; ++step) {
        at = (at + (forward ? 1 : n - 1)) % n;
        if (CanTakeFocus(siblings[static_cast<std::size_t>(at)])) {
            siblings[static_cast<std::size_t>(at)]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TFormMain::FocusFirstTabStop() {
    for (QWidget* stop : TabCycle()) {
        if (CanTakeFocus(stop)) {
            stop->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void TFormMain::SetEnabledDroppingFocus(QWidget* widget, bool enabled) {
    if (!enabled) {
        // The window's own focus control, which it keeps while another
        // window (a message box) is active.
        QWidget* focus = focusWidget();
        if (focus && (focus == widget || widget->isAncestorOf(focus))) {
            // The window itself holds the focus; no other control takes it.
            setFocus(Qt::OtherFocusReason);
        }
    }
    widget->setEnabled(enabled);
}

namespace {

bool IsAccelerator(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::AltModifier);
    return mods == Qt::NoModifier && (key->key() == Qt::Key_B || key->key() == Qt::Key_X);
}

// Tab, Shift+Tab and the arrow keys: the player picks a control.
bool MovesFocus(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The keys act on the window's own focus control: a key that reaches the
// window has come through the window system's keyboard focus, also where Qt
// does not count the window active (a window manager that counted it active
// all along while a box was up, and said nothing as the box closed: KWin).
bool TFormMain::HandleKey(QWidget* target, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (IsAccelerator(key)) {
        QPushButton* button = key->key() == Qt::Key_B ? buttonBegin_ : buttonClose_;
        if (CanTakeFocus(button)) {
            button->click();
        }
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Tab:
            if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
                MoveFocusInCycle(!(mods & Qt::ShiftModifier));
                return true;
            }
            return false;
        case Qt::Key_Backtab:
            if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
                MoveFocusInCycle(false);
                return true;
            }
            return false;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Held Shift or Ctrl change nothing; with Alt or Meta the arrow
            // does nothing. Never Qt's own handling: it would leave the
            // siblings or scroll the window.
            if ((mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier) {
                QWidget* focused = focusWidget();
                if (OwnsWidget(focused)) {
                    MoveFocusAmongSiblings(
                        focused, key->key() == Qt::Key_Right || key->key() == Qt::Key_Down);
                }
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::NoModifier) {
                auto* button = qobject_cast<QPushButton*>(focusWidget());
                if (button && OwnsWidget(button) && button->isEnabled()) {
                    button->click();
                }
            }
            return true;
        case Qt::Key_Escape:
            return true;
        default:
            // With the window itself holding the focus no key scrolls it.
            return target == this;
    }
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            if (watched == client_) {
                AlignControls();
            }
            break;
        case QEvent::ShortcutOverride:
            // The accelerators act typed alone or with Alt, whatever holds the
            // focus; Qt's own mnemonic shortcuts never see them.
            if (OwnsWidget(watched) && IsAccelerator(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
            if (OwnsWidget(watched)) {
                activation_.Used();
            }
            break;
        case QEvent::KeyPress:
            if (OwnsWidget(watched)) {
                if (MovesFocus(static_cast<QKeyEvent*>(event))) {
                    activation_.Used();
                }
                return HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            }
            break;
        default:
            break;
    }
    return QScrollArea::eventFilter(watched, event);
}

bool TFormMain::ControlHoldsFocus() const {
    const QWidget* focus = focusWidget();
    return focus && focus != this && focus != client_ && focus != viewport() && OwnsWidget(focus) &&
           CanTakeFocus(focus);
}

void TFormMain::BecomeActive() {
    // A control that holds the focus keeps it; otherwise the first tab stop
    // that can take it gets it.
    if (ControlHoldsFocus()) {
        focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        FocusFirstTabStop();
    }
}

bool TFormMain::event(QEvent* event) {
    if (event->type() == kBoxClosedEvent) {
        // The window becomes active again as the box closes, before the game
        // goes on, whenever the window system gets round to telling.
        if (isVisible()) {
            BecomeActive();
            activation_.BoxClosed();
            if (Platform().asksForActivation) {
                activateWindow();
            }
        }
        return true;
    }
    if (event->type() == QEvent::WindowDeactivate) {
        activation_.Deactivated();
    }
    const bool result = QScrollArea::event(event);
    switch (event->type()) {
        case QEvent::WindowActivate:
            if (activation_.Activated()) {
                BecomeActive();
            }
            FitToFrame();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            FitToFrame();
            break;
        case QEvent::PaletteChange:
            ApplyGroundColours();
            break;
        default:
            break;
    }
    return result;
}

// ---- The game's window operations ----

void TFormMain::SetBeginEnabled(bool enabled) {
    Hook("SetBeginEnabled");
    SetEnabledDroppingFocus(buttonBegin_, enabled);
}

int TFormMain::ViewLeft() const {
    return imageOne_->x();
}

int TFormMain::ViewTop() const {
    return imageOne_->y();
}

void TFormMain::SetViewLeft(int left) {
    Hook("SetViewLeft");
    imageOne_->move(left, imageOne_->y());
    UpdateExtent();
}

void TFormMain::SetViewTop(int top) {
    Hook("SetViewTop");
    imageOne_->move(imageOne_->x(), top);
    UpdateExtent();
}

void TFormMain::ShowSilhouette(int code) {
    Hook("ShowSilhouette");
    kenmei::ShowSilhouette(imageAll_->Picture().image(), code, imageOne_->Picture().image(),
                           imageOne_->size());
    imageOne_->PictureChanged();
}

void TFormMain::SetChoicesEnabled(bool enabled) {
    Hook("SetChoicesEnabled");
    SetEnabledDroppingFocus(radioGroupKenmei_, enabled);
}

void TFormMain::ClearChoice() {
    Hook("ClearChoice");
    radioGroupKenmei_->SetItemIndex(-1);
}

int TFormMain::ChoiceIndex() const {
    return radioGroupKenmei_->ItemIndex();
}

std::string TFormMain::ChoiceText(int index) const {
    return radioGroupKenmei_->ItemText(index).toStdString();
}

void TFormMain::SetTenCaption(const std::string& text) {
    Hook("SetTenCaption");
    labelTen_->SetCaption(QString::fromStdString(text));
}

void TFormMain::SetLimitCaption(const std::string& text) {
    Hook("SetLimitCaption");
    labelLimit_->SetCaption(QString::fromStdString(text));
}

void TFormMain::SetAtariCaption(const std::string& text) {
    Hook("SetAtariCaption");
    labelAtari_->SetCaption(QString::fromStdString(text));
}

void TFormMain::SetTimerEnabled(bool enabled) {
    Hook("SetTimerEnabled");
    timerTen_->SetEnabled(enabled);
}

void TFormMain::Reveal(const std::string& text, std::function<void()> closed) {
    Hook("Reveal");
    ShowRevealBox(QString::fromStdString(text), std::move(closed));
}

}  // namespace kenmei
