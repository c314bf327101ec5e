/*
 * Keeps a framed list of exclusive choices in which the group, not the buttons, holds the mark:
 * itemIndex_ is the truth and SetItemIndex copies it to the checked state of at most one choice.
 * New items, columns, sizes and fonts end in Arrange, which takes each position from CellRect. A
 * click comes in through ChoiceClicked, which moves the mark and notes the index in pendingClick_
 * but emits nothing itself.
 */
#include "ui/radiogroup.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "common/layout.h"
#include "ui/layoutrect.h"

namespace kenmei {

TRadioGroup::TRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QWidget(parent), caption_(caption) {
    setObjectName(name);
    // Qt no longer clears the background before a paint, so paintEvent must fill the whole area it
    // is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRadioGroup::SetItems(const QStringList& items) {
    for (TChoice* choice : choices_) {
        delete choice;
    }
    choices_.clear();
    // Reset directly: SetItemIndex would look up the old choice, which is already deleted, and
    // at() would throw on the empty vector.
    itemIndex_ = -1;
    pendingClick_ = -1;
    for (int i = 0; i < items.size(); ++i) {
        auto* choice = new TChoice(this, i, items.at(i));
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
    // An index outside the list clears the mark: with 3 entries, both 3 and -5 become -1.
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
    pendingClick_ = -1;
}

void TRadioGroup::ChoiceClicked(int index) {
    if (index == itemIndex_) {
        return;
    }
    SetItemIndex(index);
    // Must follow SetItemIndex, which sets pendingClick_ back to -1 whenever the mark changes.
    pendingClick_ = index;
}

void TRadioGroup::SetColumns(int columns) {
    columns_ = std::clamp(columns, 1, 16);
    Arrange();
}

QRect TRadioGroup::CellRect(int index) const {
    const layout::ChoiceGrid grid =
        layout::ArrangeChoices(Count(), columns_, {width(), height()}, fontMetrics().height());
    return ToQRect(layout::CellOf(grid, index));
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
    // With a font height of 16 and a widget height of 100, the frame starts at y = 7 and is 93
    // high, so it still ends at the widget's bottom. The light rectangle lies one pixel right of
    // and below the dark one, which gives the etched look.
    const QRect frame(0, h / 2 - 1, width(), height() - (h / 2 - 1));
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));

    if (!caption_.isEmpty()) {
        const QRect title =
            fontMetrics().boundingRect(QRect(8, 0, width() - 8, h),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
        // Covers the frame's top line behind the title, which would otherwise run through the
        // letters.
        painter.fillRect(QRect(8, 0, title.width(), h), ground);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(QRect(8, 0, title.width(), h),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }
}

}  // namespace kenmei
