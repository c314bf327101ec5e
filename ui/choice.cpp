/*
 * Sends a click through the group: nextCheckState reports the index, the group moves the mark and
 * notes the click, and the clicked handler turns that note into the group's own signal.
 */
#include "ui/choice.h"

#include "ui/radiogroup.h"

namespace kenmei {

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

// The whole cell takes the click, also the blank space beyond the text.
bool TChoice::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

}  // namespace kenmei
