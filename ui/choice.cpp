#include "ui/choice.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <array>

#include "ui/radiogroup.h"

namespace kenmei {

namespace {

// Looks kept at most; past that (a palette changing again and again) the
// marks are drawn anew.
constexpr qsizetype kMostMarks = 32;

// Everything the mark's drawing reads: the state, the size, the ground and
// the palette's colours in the group the option shows, and the form of the
// picture it is drawn into.
QByteArray MarkKey(const QStyleOption& option, QRgb ground, QImage::Format format) {
    std::array<quint32, 5 + QPalette::NColorRoles> key{};
    key[0] = static_cast<quint32>(option.state.toInt());
    key[1] = static_cast<quint32>(option.rect.width());
    key[2] = static_cast<quint32>(option.rect.height());
    key[3] = ground;
    key[4] = static_cast<quint32>(format);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        key[5 + static_cast<std::size_t>(role)] =
            option.palette.color(static_cast<QPalette::ColorRole>(role)).rgba();
    }
    return {reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(sizeof key)};
}

}  // namespace

bool MarkCache::Draw(QPainter& painter, const QStyleOption& option, QRgb ground,
                     const QWidget* widget) {
    // Drawn in the form of the picture it is copied into, so that the style's
    // drawing blends as it would there.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) {
        return false;
    }
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const QByteArray key = MarkKey(option, ground, format);
    auto found = marks_.constFind(key);
    if (found == marks_.cend()) {
        if (marks_.size() >= kMostMarks) {
            marks_.clear();
        }
        QImage mark(option.rect.size(), format);
        mark.fill(QColor::fromRgba(ground));
        QPainter into(&mark);
        QStyleOption at = option;
        at.rect.moveTo(0, 0);
        widget->style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &at, &into, widget);
        into.end();
        found = marks_.insert(key, mark);
    }
    painter.drawImage(option.rect.topLeft(), *found);
    return true;
}

TChoice::TChoice(TRadioGroup* group, int index, const QString& text)
    : QRadioButton(text, group), group_(group), index_(index) {
    setObjectName(QStringLiteral("Choice%1").arg(index));
    setAutoExclusive(false);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractButton::clicked, group, [group, index] {
        if (group->pendingClick_ == index) {
            group->pendingClick_ = -1;
            emit group->clicked();
        }
    });
}

void TChoice::nextCheckState() {
    group_->ChoiceClicked(index_);
}

bool TChoice::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

bool TChoice::MarkKept() const {
    // Fusion draws the mark from the option alone, the same at every whole
    // pixel; the list fills the ground beneath. Any other style, a style
    // sheet or a scale between device pixels draws it itself.
    return devicePixelRatioF() == 1.0 &&
           qstrcmp(style()->metaObject()->className(), "QFusionStyle") == 0;
}

void TChoice::paintEvent(QPaintEvent* event) {
    if (!MarkKept()) {
        QRadioButton::paintEvent(event);
        return;
    }
    // A radio button as the common style composes it, the mark copied.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QStyle* style = this->style();
    QStyleOptionButton part = option;
    part.rect = style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    if (!group_->marks_.Draw(painter, part, group_->palette().color(QPalette::Window).rgba(),
                             this)) {
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &part, &painter, this);
    }
    part.rect = style->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    style->drawControl(QStyle::CE_RadioButtonLabel, &part, &painter, this);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace kenmei
