#include "ui/formmain.h"
#include "ui/qtext.h"

#include <QLocale>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/layout.h"
#include "common/texts.h"
#include "pictures/picture.h"
#include "quiz/prefectures.h"
#include "ui/accessibility.h"
#include "ui/boxclosed.h"
#include "ui/boxes.h"
#include "ui/clientarea.h"
#include "ui/colours.h"
#include "ui/errors.h"
#include "ui/fonts.h"
#include "ui/layoutrect.h"

namespace kenmei {

namespace {

// Heights of the bottom-aligned controls.
constexpr int kPanelHeight = layout::Find("PanelMain").rect.height;
constexpr int kChoiceListHeight = layout::Find("RadioGroupKenmei").rect.height;

// Puts `control` where the layout has it at the reference client size.
template <typename Control>
Control* AtReference(Control* control) {
    control->setGeometry(ToQRect(layout::Find(control->objectName().toStdString()).rect));
    return control;
}

}  // namespace

TFormMain::TFormMain(pictures::Picture atlas, pictures::Picture countryMap, QWidget* parent,
                     std::function<void(std::string_view)> faultHook)
    : QScrollArea(parent),
      FaultHook(std::move(faultHook)),
      game_(*this),
      placement_(this, kReferenceClientSize) {
    InstallAccessibility(staticMetaObject);  // before the first control is made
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
    ShowingErrors([this] { FormCreate(); });
}

TFormMain::~TFormMain() {
    delete focus_;  // no key reaches the rules while the window is taken apart
}

void TFormMain::CreateControls(pictures::Picture atlas, pictures::Picture countryMap) {
    client_ = new TClientArea;
    client_->setObjectName(QStringLiteral("ClientArea"));
    client_->setFocusPolicy(Qt::NoFocus);
    client_->resize(kReferenceClientSize);
    // In the layout's order, which is the stacking order.
    CreateUpperControls(std::move(atlas), std::move(countryMap));
    CreateBottomBar();
    CreateChoiceList();
    ApplyGroundColours();
    timerTen_ = new TTimer(this, QStringLiteral("TimerTen"), 100);

    setWidget(client_);
    setWidgetResizable(true);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &TFormMain::KeepBottomInView);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { atBottom_ = value == verticalScrollBar()->maximum(); });
    client_->installEventFilter(this);
    UpdateExtent();
    focus_ = new FocusRules(this, buttonClose_, buttonBegin_, radioGroupKenmei_);
    announcer_ = new TAnnouncer(this);
    ConnectHandlers();
}

// The hidden atlas, the instructions, the map and the silhouette view.
void TFormMain::CreateUpperControls(pictures::Picture atlas, pictures::Picture countryMap) {
    imageAll_ = AtReference(new TImage(client_, QStringLiteral("ImageAll"), true));
    imageAll_->Picture().SetPicture(std::move(atlas));
    imageAll_->hide();

    labelBack_ = AtReference(new TLabel(client_, QStringLiteral("LabelBack")));
    labelBack_->SetColor(kAqua);
    labelBack_->SetTextColor(kRed);
    labelBack_->setFont(MinchoFont(21, true));
    labelBack_->SetCaption(kenmei::QText(texts::kLabelBackCaption));

    imageJapan_ = AtReference(new TImage(client_, QStringLiteral("ImageJapan"), false));
    imageJapan_->Picture().SetPicture(std::move(countryMap));
    imageJapan_->SetGround(kAqua);  // the window's colour, which shows where the map is keyed out

    imageOne_ = AtReference(new TImage(client_, QStringLiteral("ImageOne"), true));
}

// The bottom bar with the three status fields and the two buttons.
void TFormMain::CreateBottomBar() {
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
    labelLimit_->SetTextChangesTold(false);
    labelAtari_ = statusField("LabelAtari", kLime, texts::kAtariCaption);

    auto button = [&](const char* name, std::string_view caption) {
        auto* button = new QPushButton(kenmei::QText(caption), panelMain_);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        return AtReference(button);
    };
    buttonClose_ = button("ButtonClose", texts::kCloseCaption);
    buttonBegin_ = button("ButtonBegin", texts::kBeginCaption);
}

// The choice list, filled from the prefecture list.
void TFormMain::CreateChoiceList() {
    radioGroupKenmei_ = new TRadioGroup(client_, QStringLiteral("RadioGroupKenmei"),
                                        kenmei::QText(texts::kChoiceListCaption));
    radioGroupKenmei_->setFont(PGothicFont(16));
    AtReference(radioGroupKenmei_);
    radioGroupKenmei_->SetColumns(layout::kChoiceColumns);
    QStringList items;
    for (std::string_view entry : kPrefectures) {
        items << kenmei::QText(entry);
    }
    radioGroupKenmei_->SetItems(items);
}

// Each event reaches its handler, and what escapes the handler the error box.
void TFormMain::ConnectHandlers() {
    connect(buttonBegin_, &QPushButton::clicked, this,
            [this] { ShowingErrors([this] { ButtonBeginClick(); }); });
    connect(buttonClose_, &QPushButton::clicked, this,
            [this] { ShowingErrors([this] { ButtonCloseClick(); }); });
    connect(timerTen_, &TTimer::timeout, this,
            [this] { ShowingErrors([this] { TimerTenTimer(); }); });
    connect(radioGroupKenmei_, &TRadioGroup::clicked, this,
            [this] { ShowingErrors([this] { RadioGroupKenmeiClick(); }); });
}

void TFormMain::ApplyGroundColours() {
    FollowDesktopText(palette(), {labelTen_, labelLimit_, labelAtari_}, radioGroupKenmei_);
}

// ---- Event handlers ----

void TFormMain::FormCreate() {
    Hook("FormCreate");
    game_.Seed();
    labelBack_->SetCaption(kenmei::QText(texts::kInstructions));
    pictures::TintMap(imageJapan_->Picture().picture());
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
    // The name the player chose is said with what the answer brings: before
    // the new score, or in the reveal box's words. (The box takes the focus
    // from the choice at once, before a screen reader has read the choice.)
    const int index = radioGroupKenmei_->ItemIndex();
    chosen_ = game_.Playing() ? ChoiceAccessibleName(index, radioGroupKenmei_->ItemText(index))
                              : QString();
    const auto forget = qScopeGuard([this] { chosen_.clear(); });
    game_.ChoiceStep();
}

void TFormMain::Hook(std::string_view name) {
    if (FaultHook) {
        // The seam sees the window as the steps so far have left it.
        DisableChoicesIfDue();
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
    const QSize old = client_->minimumSizeHint();
    const QSize extent = ContentsExtent();
    if (extent == old) {
        return;
    }
    client_->SetExtent(extent);
    // While nothing scrolls and the contents fit in the view before and
    // after, the scroll area would lay itself out to the same result (this is
    // the view passing to the right, tick after tick): it is not asked to.
    const QSize view = viewport()->size();
    auto fits = [&view](QSize size) {
        return size.width() <= view.width() && size.height() <= view.height();
    };
    if (client_->size() == view && fits(old) && fits(extent)) {
        return;
    }
    // As a minimum size: the client area grows at once, the scroll area follows.
    client_->resize(client_->size().expandedTo(extent));
    client_->updateGeometry();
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
    placement_.ShowCentred();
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

// ---- Window events ----

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        AlignControls();
    }
    return QScrollArea::eventFilter(watched, event);
}

bool TFormMain::event(QEvent* event) {
    if (event->type() == kBoxClosedEvent) {
        focus_->BoxClosed();
        return true;
    }
    if (event->type() == QEvent::WindowDeactivate) {
        focus_->Deactivated();
    }
    const bool result = QScrollArea::event(event);
    switch (event->type()) {
        case QEvent::WindowActivate:
            focus_->Activated();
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
    focus_->SetEnabled(buttonBegin_, enabled);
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
    pictures::EnlargeTile(imageAll_->Picture().picture(), code, imageOne_->Picture().picture());
    imageOne_->PictureChanged();
}

void TFormMain::SetChoicesEnabled(bool enabled) {
    Hook("SetChoicesEnabled");
    // Each question disables the list and enables it again within one event,
    // to take the focus from it. The list itself is disabled only if it is
    // still to be disabled once the event is over (an error came between):
    // otherwise assistive technology would hear of 96 changes that nobody
    // sees (each choice disabled, then enabled), a flood in which a screen
    // reader drops what it was about to say.
    choicesToDisable_ = !enabled;
    if (enabled) {
        focus_->SetEnabled(radioGroupKenmei_, true);
        return;
    }
    focus_->TakeFocusFrom(radioGroupKenmei_);
    QTimer::singleShot(0, this, &TFormMain::DisableChoicesIfDue);
}

void TFormMain::DisableChoicesIfDue() {
    if (choicesToDisable_) {
        choicesToDisable_ = false;
        focus_->SetEnabled(radioGroupKenmei_, false);
    }
}

void TFormMain::ClearChoice() {
    Hook("ClearChoice");
    radioGroupKenmei_->SetItemIndex(-1);
}

int TFormMain::ChoiceIndex() const {
    return radioGroupKenmei_->ItemIndex();
}

void TFormMain::SetTenCaption(const std::string& text) {
    Hook("SetTenCaption");
    labelTen_->SetCaption(QString::fromStdString(text));
    announcer_->Announce(std::exchange(chosen_, {}));
    announcer_->Announce(SpokenStatus(labelTen_->Caption()));
}

void TFormMain::SetLimitCaption(const std::string& text) {
    Hook("SetLimitCaption");
    if (!limitTextsKept_) {
        // Each tick rewrites the seconds: from the first question on, every
        // text they can show is drawn once.
        QStringList texts;
        for (int ticks = 0; ticks <= kTicksPerQuestion; ++ticks) {
            texts << QString::fromStdString(FormatLimit(ticks, game_.DecimalSeparator()));
        }
        labelLimit_->KeepDrawnCaptions(texts);
        limitTextsKept_ = true;
    }
    labelLimit_->SetCaption(QString::fromStdString(text));
    if (texts::IsSpokenSecond(game_.LimitTicks())) {
        announcer_->Announce(SpokenStatus(labelLimit_->Caption()));
    }
}

void TFormMain::SetAtariCaption(const std::string& text) {
    Hook("SetAtariCaption");
    labelAtari_->SetCaption(QString::fromStdString(text));
    announcer_->Announce(SpokenStatus(labelAtari_->Caption()));
}

void TFormMain::SetTimerEnabled(bool enabled) {
    Hook("SetTimerEnabled");
    try {
        timerTen_->SetEnabled(enabled);
    } catch (const TTimer::Unavailable&) {
        throw std::runtime_error(std::string(texts::kTimerError));
    }
}

void TFormMain::Reveal(const std::string& text, std::function<void()> closed) {
    Hook("Reveal");
    ShowRevealBox(QString::fromStdString(text), std::move(closed),
                  QString::fromStdString(texts::SpokenReveal(chosen_.toStdString(), text)));
}

}  // namespace kenmei
