#pragma once

#include <QPoint>
#include <QRadioButton>
#include <QString>

namespace kenmei {

class TRadioGroup;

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

  private:
    TRadioGroup* group_;
    int index_;
};

}  // namespace kenmei
