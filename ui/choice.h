#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRadioButton>
#include <QString>

class QPainter;
class QStyleOption;

namespace kenmei {

class TRadioGroup;

// The radio marks of a list, as its style draws them on the list's ground,
// drawn once for each look (checked or not, enabled or not, focused, under the
// mouse, in the palette's colours) and copied from then on: the list's 48
// marks come in a few looks only.
class MarkCache {
  public:
    // Draws the mark that `option` describes at its rectangle, on `ground`;
    // false, having drawn nothing, where the painter does not paint into a
    // picture of 32 bits a pixel (the style then draws the mark itself).
    bool Draw(QPainter& painter, const QStyleOption& option, QRgb ground, const QWidget* widget);

  private:
    QHash<QByteArray, QImage> marks_;
};

// One choice of the choice list. Its mark is set only through the list, so a
// click on the marked choice changes nothing.
class TChoice : public QRadioButton {
    Q_OBJECT

  public:
    TChoice(TRadioGroup* group, int index, const QString& text);
    int Index() const { return index_; }

  protected:
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Whether the mark can be copied from one drawn before and come out as
    // the style would draw it here.
    bool MarkKept() const;

    TRadioGroup* group_;
    int index_;
};

}  // namespace kenmei
