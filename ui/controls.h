#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

#include "pictures/qimage.h"

namespace kenmei {

// A label that fills its rectangle with its colour and draws its caption as a
// block of lines, each line centred, the block centred vertically (the
// division truncated toward zero, so a block taller than the label starts
// above it). Lines end at CR, LF or CR LF; there is no other wrapping.
class TLabel : public QWidget {
    Q_OBJECT

  public:
    TLabel(QWidget* parent, const QString& name);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return textColor_; }

    // Lines of the caption, and the top of the text block within the label.
    QStringList Lines() const { return lines_; }
    int LineHeight() const;
    int BlockTop() const;

    static QStringList SplitLines(const QString& caption);
    // A caption as assistive technology reads it: its lines joined by line feeds.
    static QString AccessibleText(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Fills the label and draws the lines that meet `exposed`.
    void Draw(QPainter& painter, const QRect& exposed) const;

    QString caption_;
    QStringList lines_;
    QColor color_;
    QColor textColor_;
    QImage drawn_;  // the whole label as last drawn
    bool drawnValid_ = false;
};

// A picture control. Unscaled pictures are drawn from the control's top-left
// corner and clipped to it; stretched ones fill the control. Both leave out
// the colour of the picture's bottom-left pixel.
class TImage : public QWidget {
    Q_OBJECT

  public:
    TImage(QWidget* parent, const QString& name, bool stretch);

    pictures::KeyedPicture& Picture() { return picture_; }
    const pictures::KeyedPicture& Picture() const { return picture_; }
    // To be called after the picture has been written to: redraws it with its
    // key colour taken afresh.
    void PictureChanged();

    // For a picture that always stands on one colour (its parent's, which
    // never changes): the control then draws that ground itself where the
    // picture leaves it out, so that nothing beneath needs drawing. Unscaled
    // pictures only.
    void SetGround(const QColor& ground);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    pictures::KeyedPicture picture_;
    bool stretch_;
    QColor ground_;
    QImage drawn_;          // with a ground: the control as drawn
    qint64 drawnFrom_ = 0;  // cache key of the keyed picture drawn_ was made from
};

// The bottom bar: a raised one-pixel bevel around a button-face ground.
class TPanel : public QWidget {
    Q_OBJECT

  public:
    TPanel(QWidget* parent, const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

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

// The 100 ms timer. Turning it on starts a fresh period; turning it off stops
// it at once; setting the value it has does nothing. Turning it on throws
// Unavailable when the system gives no timer: it then counts as on but never
// ticks.
class TTimer : public QObject {
    Q_OBJECT

  public:
    struct Unavailable : std::runtime_error {
        Unavailable() : std::runtime_error("the system gave no timer") {}
    };

    TTimer(QObject* parent, const QString& name, int interval);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Running() const { return timerId_ != 0; }
    int TimerId() const { return timerId_; }
    int Interval() const { return interval_; }

    // The system's timer service: start returns the timer's id, or 0 when the
    // system has no timer to give; stop ends a timer that start gave.
    std::function<int(QObject*, int)> StartSystemTimer;
    std::function<void(QObject*, int)> StopSystemTimer;

  signals:
    // A period has passed while the timer is on.
    void timeout();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void Stop();

    int interval_;
    int timerId_ = 0;
    bool enabled_ = false;
};

}  // namespace kenmei
