/*
 * Draws the window's own widgets (labels, pictures, the bottom bar and the choice list) and runs
 * its timer. Labels and pictures keep a rendered image and mark it stale when something it depends
 * on changes, so that a repaint can copy pixels. A choice does not mark itself: its click goes to
 * the group, which moves the mark, and the group's signal follows only if the mark moved. The
 * timer reaches the system through two replaceable functions.
 */
#include "ui/controls.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>
#include <cstring>
#include <utility>

namespace kenmei {

namespace {

// The smallest rectangle of `image` (32 bits a pixel) that holds every pixel
// for which `counts` is true; an empty one when there is none.
template <typename Counts>
QRect BoundsOf(const QImage& image, Counts counts) {
    // These starting values mean that nothing has been found yet; right is still -1 at the end
    // when no pixel counted.
    const int width = image.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Each row read once at most: up to its first pixel that counts, then
        // back from its end to its last one.
        int first = 0;
        while (first < width && !counts(line[first])) {
            ++first;
        }
        if (first == width) {
            continue;
        }
        int last = width - 1;
        // Needs no lower bound: the pixel at first counts, so the search stops there at the
        // latest.
        while (!counts(line[last])) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    // Holds because Draw fills the whole rectangle; Qt then leaves out what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// "A\r\nB" gives two lines, while "A\n\rB" gives three with an empty one between, since only CR
// followed by LF counts as one break.
QStringList TLabel::SplitLines(const QString& caption) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < caption.size() &&
                caption.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            line += c;
        }
    }
    // Added even when empty: an empty caption is one empty line, and a caption ending in a break
    // has an empty last line, which counts in the block's height.
    lines << line;
    return lines;
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    // The old text is held back for the accessibility event below, which reports both.
    const QString old = std::exchange(caption_, caption);
    lines_ = SplitLines(caption);
    // Only the current image goes stale. The kept captions stay, since their look does not depend
    // on which one is showing.
    drawnValid_ = false;
    update();
    // Assistive technology hears that the text, and so the name, changed.
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent text(this, 0, AccessibleText(old), AccessibleText(caption_));
        QAccessible::updateAccessibility(&text);
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
    }
}

QString TLabel::AccessibleText(const QString& caption) {
    return SplitLines(caption).join(QLatin1Char('\n'));
}

void TLabel::SetColor(const QColor& color) {
    color_ = color;
    LookChanged();
}

void TLabel::SetTextColor(const QColor& color) {
    textColor_ = color;
    LookChanged();
}

// Nothing is drawn here. The first paint that shows one of these captions draws them all, so that
// later changes between them only copy pixels.
void TLabel::KeepDrawnCaptions(const QStringList& captions) {
    keptCaptions_ = captions;
    ForgetKept();
}

void TLabel::ForgetKept() {
    kept_.clear();
    keptAt_ = QSize();
}

// For changes of colour or font, which spoil every kept caption as well: their edge pixels are
// already blended with the old ground and text colours.
void TLabel::LookChanged() {
    drawnValid_ = false;
    ForgetKept();
    update();
}

int TLabel::LineHeight() const {
    return fontMetrics().height();
}

int TLabel::BlockTop() const {
    return BlockTop(lines_.size());
}

// Three lines of 13 in a label 20 high make a block of 39 and a top of -19 / 2 = -9, so the first
// line loses its upper 9 pixels.
int TLabel::BlockTop(qsizetype lineCount) const {
    const int block = static_cast<int>(lineCount) * LineHeight();
    return (height() - block) / 2;  // C++ division truncates toward zero
}

void TLabel::Draw(QPainter& painter, const QRect& exposed, const QStringList& lines) const {
    painter.fillRect(rect(), color_);
    painter.setPen(textColor_);
    painter.setFont(font());
    const int lineHeight = LineHeight();
    int top = BlockTop(lines.size());
    for (const QString& line : lines) {
        const QRect box(0, top, width(), lineHeight);
        // Empty lines and lines outside the exposed part are not drawn, but they still move top
        // down by one line.
        if (!line.isEmpty() && box.intersects(exposed)) {
            painter.drawText(box,
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic |
                                 Qt::TextExpandTabs | Qt::TextDontClip | Qt::TextSingleLine,
                             line);
        }
        top += lineHeight;
    }
}

void TLabel::paintEvent(QPaintEvent* event) {
    // The painter is held to the region to be painted already: a clip of its
    // own would cost every repaint its making and change nothing.
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        // At a fractional scale the label may stand between device pixels,
        // which changes how its text falls on them: drawn in place each time.
        Draw(painter, event->rect(), lines_);
        return;
    }
    // The label as drawn is kept, so that a repaint of part of it (the
    // silhouette view passing over it) copies pixels instead of laying out
    // and drawing its text again.
    const QSize pixels = size() * ratio;
    auto fits = [&](const QImage& image) {
        // Both must match: an image of the same pixel size but another ratio would be painted at
        // the wrong scale.
        return image.size() == pixels && image.devicePixelRatio() == ratio;
    };
    if (!drawnValid_ || !fits(drawn_)) {
        // Rebuilds the kept set when the size or ratio has changed, but only if the caption is one
        // of them. The lookup below cannot hit a stale entry, because kept_ holds nothing but kept
        // captions, and any of those passes through here first.
        if ((keptAt_ != pixels || keptRatio_ != ratio) && keptCaptions_.contains(caption_)) {
            kept_.clear();
            for (const QString& caption : keptCaptions_) {
                kept_.insert(caption, Ink::Of(Drawn(pixels, ratio, SplitLines(caption)), color_));
            }
            keptAt_ = pixels;
            keptRatio_ = ratio;
        }
        const auto kept = kept_.constFind(caption_);
        if (kept != kept_.cend()) {
            // An image that still fits is used again, as Onto overwrites all of it.
            if (!fits(drawn_)) {
                drawn_ = QImage(pixels, QImage::Format_RGB32);
                drawn_.setDevicePixelRatio(ratio);
            }
            kept->Onto(drawn_, color_);
        } else {
            drawn_ = Drawn(pixels, ratio, lines_);
        }
        drawnValid_ = true;
    }
    painter.drawImage(QPoint(0, 0), drawn_);
}

QImage TLabel::Drawn(QSize pixels, qreal ratio, const QStringList& lines) const {
    QImage image(pixels, QImage::Format_RGB32);
    // Set before the painter is made, so that Draw can work in label coordinates at any ratio.
    image.setDevicePixelRatio(ratio);
    QPainter into(&image);
    // The whole rectangle counts as exposed, so no line is left out of the image.
    Draw(into, rect(), lines);
    return image;
}

// Keeps only the box around the pixels that differ from the ground, with its place in device
// pixels. A caption without visible text leaves a null image, and Onto then just fills the ground.
TLabel::Ink TLabel::Ink::Of(const QImage& drawn, const QColor& ground) {
    const QRgb fill = ground.rgb();
    const QRect box = BoundsOf(drawn, [fill](QRgb pixel) { return pixel != fill; });
    Ink ink;
    if (!box.isEmpty()) {
        ink.at = box.topLeft();
        ink.pixels = drawn.copy(box);
    }
    return ink;
}

// The image must have 32 bits a pixel and the size of the one the ink was cut from, as nothing
// here checks the bounds. The ground must be the same too, since the copied box brings its own
// ground pixels along.
void TLabel::Ink::Onto(QImage& image, const QColor& ground) const {
    image.fill(ground);
    for (int y = 0; y < pixels.height(); ++y) {
        std::memcpy(image.scanLine(at.y() + y) + at.x() * sizeof(QRgb), pixels.constScanLine(y),
                    static_cast<std::size_t>(pixels.width()) * sizeof(QRgb));
    }
}

void TLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        LookChanged();
    }
}

// ---- TImage ----

TImage::TImage(QWidget* parent, const QString& name, bool stretch)
    : QWidget(parent), stretch_(stretch) {
    setObjectName(name);
}

void TImage::PictureChanged() {
    picture_.Changed();
    // Zero stands for no source, so the next paint composes the picture again.
    drawnFrom_ = 0;
    update();
}

void TImage::SetGround(const QColor& ground) {
    ground_ = ground;
    // With a ground the control covers its whole rectangle; without one the parent must show
    // through where the picture is keyed out.
    setAttribute(Qt::WA_OpaquePaintEvent, ground.isValid());
    drawnFrom_ = 0;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull() && !ground_.isValid()) {
        return;
    }
    QPainter painter(this);  // held to the region to be painted, as in TLabel
    // Pixel repetition only: the silhouette stays crisp at every scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (ground_.isValid()) {
        // The picture as it stands on its ground, composed once per change
        // of the picture or the control's size: a repaint then copies pixels.
        const qint64 from = picture_.Keyed().cacheKey();
        // The size is compared too, because a resized control needs a new image even when the
        // picture is the same.
        if (drawnFrom_ != from || drawn_.size() != size()) {
            drawn_ = QImage(size(), QImage::Format_RGB32);
            drawn_.fill(ground_);
            QPainter into(&drawn_);
            picture_.Draw(into, QPoint(0, 0));
            drawnFrom_ = from;
        }
        painter.drawImage(QPoint(0, 0), drawn_);
        return;
    }
    const QImage& keyed = picture_.Keyed();
    // A stretched picture that already has the control's size takes the cheaper path below.
    if (stretch_ && keyed.size() != size()) {
        painter.drawImage(rect(), keyed);
    } else {
        // Only the part that the key leaves: the rest would blend nothing.
        const QRect ink = InkRect(keyed);
        if (!ink.isEmpty()) {
            painter.drawImage(ink.topLeft(), keyed, ink);
        }
    }
}

// Scans the pixels only when the cache key differs from the last one seen; repaints of the same
// picture reuse the rectangle.
QRect TImage::InkRect(const QImage& keyed) {
    if (keyed.cacheKey() != inkFrom_) {
        ink_ = BoundsOf(keyed, [](QRgb pixel) { return qAlpha(pixel) != 0; });
        inkFrom_ = keyed.cacheKey();
    }
    return ink_;
}

// ---- TPanel ----

TPanel::TPanel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const QPalette& pal = palette();
    const QRect r = rect();
    painter.fillRect(r, pal.color(QPalette::Button));
    // The light edges come first and the dark ones over them, so the top-right and bottom-left
    // corners end up dark.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Light));
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Light));
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Dark));
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Dark));
}

// ---- TChoice ----

TChoice::TChoice(TRadioGroup* group, int index, const QString& text)
    : QRadioButton(text, group), group_(group), index_(index) {
    setObjectName(QStringLiteral("Choice%1").arg(index));
    // Qt's own exclusivity would refuse to uncheck the marked button, and the group could then
    // never return to having no mark.
    setAutoExclusive(false);
    setFocusPolicy(Qt::ClickFocus);
    // Qt emits clicked after nextCheckState, so the group has already noted whether this click
    // moved the mark. The note is cleared before the signal, so that a slot finds none left over.
    connect(this, &QAbstractButton::clicked, group, [group, index] {
        if (group->pendingClick_ == index) {
            group->pendingClick_ = -1;
            emit group->clicked();
        }
    });
}

// Replaces the button's own checking; the group calls setChecked on both the old and the new
// choice.
void TChoice::nextCheckState() {
    group_->ChoiceClicked(index_);
}

bool TChoice::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QWidget(parent), caption_(caption) {
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Replaces all choices and leaves none marked, without raising a click. The old buttons are
// deleted at once, so pointers from Choice do not outlive this call.
void TRadioGroup::SetItems(const QStringList& items) {
    for (TChoice* choice : choices_) {
        delete choice;
    }
    choices_.clear();
    itemIndex_ = -1;
    pendingClick_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* choice = new TChoice(this, i, items.at(i));
        // The ground the group paints shows through the choices.
        choice->setAutoFillBackground(false);
        choices_.push_back(choice);
    }
    // Placed before they are shown: a child shown without a size of its own
    // would first be sized to its hint, for nothing.
    Arrange();
    for (TChoice* choice : choices_) {
        choice->show();
    }
}

QString TRadioGroup::ItemText(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return Choice(index)->text();
}

void TRadioGroup::SetItemIndex(int index) {
    // Any index outside the list means no mark.
    if (index < -1 || index >= Count()) {
        index = -1;
    }
    if (index == itemIndex_) {
        return;
    }
    if (itemIndex_ >= 0) {
        Choice(itemIndex_)->setChecked(false);
    }
    itemIndex_ = index;
    if (index >= 0) {
        Choice(index)->setChecked(true);
    }
    // A mark set by program cancels a click still waiting to be reported.
    pendingClick_ = -1;
}

void TRadioGroup::ChoiceClicked(int index) {
    if (index == itemIndex_) {
        return;
    }
    SetItemIndex(index);
    // Must follow SetItemIndex, which clears the note. With choice 2 marked, a click on 0 unchecks
    // 2, checks 0 and notes 0; the clicked signal of choice 0 then finds its own index and the
    // group reports it.
    pendingClick_ = index;
}

void TRadioGroup::SetColumns(int columns) {
    // At least one column, as CellRect divides by the number.
    columns_ = std::clamp(columns, 1, 16);
    Arrange();
}

// Five choices in two columns, in a list 210 wide and 121 high with a font height of 15, make 3
// rows, cells of 100 by 33, and 101 free pixels. Half of the remainder 2 moves the top from 16 to
// 17. Index 4 falls in column 1, row 1, at (108, 50). An empty list has no rows, and the checks on
// rows keep it from dividing by zero.
QRect TRadioGroup::CellRect(int index) const {
    const int n = Count();
    const int c = columns_;
    const int h = fontMetrics().height();
    const int rows = (n + c - 1) / c;
    const int w = (width() - 10) / c;
    const int free = height() - h - 5;
    const int k = rows > 0 ? free / rows : 0;
    const int top = h + 1 + (rows > 0 ? (free % rows) / 2 : 0);
    const int column = rows > 0 ? index / rows : 0;
    const int row = rows > 0 ? index % rows : 0;
    return {8 + column * w, top + row * k, w, k};
}

void TRadioGroup::Arrange() {
    for (int i = 0; i < Count(); ++i) {
        Choice(i)->setGeometry(CellRect(i));
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (TChoice* choice : choices_) {
            // Passed on before Arrange, whose cells depend on the new font height.
            choice->setFont(font());
        }
        Arrange();
    }
}

void TRadioGroup::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const QPalette& pal = palette();
    const QColor ground = pal.color(QPalette::Window);
    painter.fillRect(rect(), ground);

    // Etched frame, its top edge through the middle of the title line.
    const int h = fontMetrics().height();
    // With a font height of 15 the frame starts at 6, leaving the title half above its edge.
    const QRect frame(0, h / 2 - 1, width(), height() - (h / 2 - 1));
    painter.setPen(pal.color(QPalette::Light));
    // The light rectangle lies one pixel right and down of the dark one drawn over it, which makes
    // the groove. The margins allow for drawRect reaching one pixel past the given width and
    // height.
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));

    if (!caption_.isEmpty()) {
        const QRect title =
            fontMetrics().boundingRect(QRect(8, 0, width() - 8, h),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
        // Wipes the frame's top edge behind the title, so it must come after the frame and before
        // the text.
        painter.fillRect(QRect(8, 0, title.width(), h), ground);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(QRect(8, 0, title.width(), h),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
}

// ---- TTimer ----

TTimer::TTimer(QObject* parent, const QString& name, int interval)
    : QObject(parent), interval_(interval) {
    setObjectName(name);
    // These defaults can be replaced before the timer is turned on. Like startTimer, a replacement
    // returns 0 for failure.
    StartSystemTimer = [](QObject* owner, int ms) {
        return owner->startTimer(ms, Qt::PreciseTimer);
    };
    StopSystemTimer = [](QObject* owner, int id) { owner->killTimer(id); };
}

TTimer::~TTimer() {
    Stop();
}

void TTimer::Stop() {
    if (timerId_ != 0) {
        StopSystemTimer(this, timerId_);
        // Zero means that no system timer is held, so a second Stop does nothing.
        timerId_ = 0;
    }
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    // Set before the start, so it stays true if Unavailable is thrown. Another SetEnabled(true)
    // then returns early; to try again, the timer must first be turned off.
    enabled_ = enabled;
    Stop();
    if (enabled) {
        timerId_ = StartSystemTimer(this, interval_);
        if (timerId_ == 0) {
            throw Unavailable();
        }
    }
}

void TTimer::timerEvent(QTimerEvent* event) {
    // Ignores events of other timers on this object, and any that arrive once Stop has cleared the
    // id.
    if (event->timerId() == timerId_) {
        emit timeout();
    }
}

}  // namespace kenmei
