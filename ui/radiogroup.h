#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "ui/choice.h"

namespace kenmei {

// The choice list: a titled, etched frame holding one radio button per entry,
// arranged in columns that fill top to bottom, then left to right.
class TRadioGroup : public QWidget {
    Q_OBJECT

  public:
    TRadioGroup(QWidget* parent, const QString& name, const QString& caption);

    QString Caption() const { return caption_; }

    void SetItems(const QStringList& items);
    int Count() const { return static_cast<int>(choices_.size()); }
    TChoice* Choice(int index) const { return choices_.at(static_cast<std::size_t>(index)); }
    QString ItemText(int index) const;

    // The marked choice, or -1. Setting it by program raises no click.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    void SetColumns(int columns);
    int Columns() const { return columns_; }

    // The cell of the choice at `index` by the list's arrangement rule.
    QRect CellRect(int index) const;

  signals:
    // The player marked a choice that was not marked before.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class TChoice;
    void ChoiceClicked(int index);
    void Arrange();

    QString caption_;
    std::vector<TChoice*> choices_;
    int itemIndex_ = -1;
    int columns_ = 1;
    int pendingClick_ = -1;
};

}  // namespace kenmei
