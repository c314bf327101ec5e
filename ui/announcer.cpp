#include "ui/announcer.h"

#include <QAccessible>

#include "ui/notice.h"

namespace kenmei {

namespace {

// How many notifications take turns: a screen reader comes to a
// notification well before it is used again.
constexpr int kNotices = 8;
// How many announced texts are kept for the tests to read.
constexpr qsizetype kKeptAnnouncements = 32;

}  // namespace

TAnnouncer::TAnnouncer(QWidget* window) : QObject(window) {
    for (int i = 0; i < kNotices; ++i) {
        notices_.push_back(new TNotice(window, i));
    }
}

void TAnnouncer::Announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    announced_ << text;
    if (announced_.size() > kKeptAnnouncements) {
        announced_.removeFirst();
    }
    TNotice* notice = notices_.at(next_);
    next_ = (next_ + 1) % notices_.size();
    notice->setAccessibleName(text);
    if (QAccessible::isActive()) {
        // A notification that appears is read out by the screen reader,
        // whatever has the focus.
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace kenmei
