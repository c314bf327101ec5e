#include "ui/boxstyle.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>

namespace kenmei {

namespace {

// The application's style with one stop icon for every box. A style loads a
// fresh icon each time a box asks for it (Qt 6.8's from its PNG files), and
// the box scales it to its own size: each fresh icon would leave one more
// scaled pixmap in the pixmap cache.
class TErrorBoxStyle : public QProxyStyle {
  public:
    explicit TErrorBoxStyle(const QString& base) : QProxyStyle(base), base_(base) {}

    const QString& Base() const { return base_; }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_MessageBoxCritical) {
            return QProxyStyle::standardIcon(which, option, widget);
        }
        if (stop_.isNull()) {
            stop_ = QProxyStyle::standardIcon(which, option, widget);
        }
        return stop_;
    }

  private:
    QString base_;
    mutable QIcon stop_;
};

}  // namespace

QStyle* ErrorBoxStyle() {
    static QPointer<TErrorBoxStyle> style;
    const QString base = QApplication::style()->name();
    if (!style || style->Base() != base) {
        style = new TErrorBoxStyle(base);
        style->setParent(qApp);
    }
    return style;
}

}  // namespace kenmei
