#include "ui/label.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <utility>

#include "ui/inkbounds.h"

namespace kenmei {

TLabel::TLabel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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
    lines << line;
    return lines;
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    const QString old = std::exchange(caption_, caption);
    lines_ = SplitLines(caption);
    drawnValid_ = false;
    update();
    // Assistive technology hears that the text, and so the name, changed.
    if (QAccessible::isActive()) {
        if (textChangesTold_) {
            QAccessibleTextUpdateEvent text(this, 0, AccessibleText(old), AccessibleText(caption_));
            QAccessible::updateAccessibility(&text);
        }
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

void TLabel::KeepDrawnCaptions(const QStringList& captions) {
    keptCaptions_ = captions;
    ForgetKept();
}

void TLabel::ForgetKept() {
    kept_.clear();
    keptAt_ = QSize();
}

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
        return image.size() == pixels && image.devicePixelRatio() == ratio;
    };
    if (!drawnValid_ || !fits(drawn_)) {
        if ((keptAt_ != pixels || keptRatio_ != ratio) && keptCaptions_.contains(caption_)) {
            kept_.clear();
            for (const QString& caption : keptCaptions_) {
                kept_.insert(caption, Ink::Of(Drawn(pixels, ratio, SplitLines(caption)), color_));
            }
            keptAt_ = pixels;
            keptRatio_ = ratio;
        }
        const auto kept = kept_.constFind(caption_);
        if (kept != kept_.cend() && ratio == 1) {
            // Its ground filled and its ink copied straight into the window,
            // with no picture of the whole label between.
            painter.fillRect(rect(), color_);
            painter.drawImage(kept->at, kept->pixels);
            return;
        }
        if (kept != kept_.cend()) {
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
    image.setDevicePixelRatio(ratio);
    QPainter into(&image);
    Draw(into, rect(), lines);
    return image;
}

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

}  // namespace kenmei
