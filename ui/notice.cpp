/*
 * Makes a numbered child that stays hidden even when its window shows.
 */
#include "ui/notice.h"

namespace kenmei {

TNotice::TNotice(QWidget* window, int number) : QWidget(window) {
    setObjectName(QStringLiteral("Notice%1").arg(number));
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

}  // namespace kenmei
