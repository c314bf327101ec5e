#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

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

    // For a label that shows one of a known set of captions and changes
    // between them often (the seconds field): the next time one of them is
    // painted, all of them are drawn and kept, and from then on showing one
    // copies its pixels instead of laying out and blending its text. All are
    // drawn together, so the memory they take is set once; they are drawn
    // anew after a change of look (colours, font, size).
    void KeepDrawnCaptions(const QStringList& captions);

    // Whether assistive technology hears each change of the caption as a
    // change of text as well as of name. A field that changes ten times a
    // second (the seconds) is renamed only: a screen reader queues every
    // text change it hears, and one that falls behind under load drops what
    // it has queued, the window's notifications with it.
    void SetTextChangesTold(bool told) { textChangesTold_ = told; }

    static QStringList SplitLines(const QString& caption);
    // A caption as assistive technology reads it: its lines joined by line feeds.
    static QString AccessibleText(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Fills the label and draws those of `lines` that meet `exposed`.
    void Draw(QPainter& painter, const QRect& exposed, const QStringList& lines) const;
    // The whole label with `lines`, at `pixels` and scale `ratio`.
    QImage Drawn(QSize pixels, qreal ratio, const QStringList& lines) const;
    int BlockTop(qsizetype lineCount) const;
    // What the label has drawn no longer shows its look.
    void LookChanged();

    QString caption_;
    QStringList lines_;
    QColor color_;
    QColor textColor_;
    QImage drawn_;  // the whole label as last drawn
    bool drawnValid_ = false;
    bool textChangesTold_ = true;
    // What a kept caption draws over the label's ground: the smallest
    // rectangle that holds every other pixel.
    struct Ink {
        QPoint at;
        QImage pixels;
        static Ink Of(const QImage& drawn, const QColor& ground);
        // Makes `image` the label that this was found in.
        void Onto(QImage& image, const QColor& ground) const;
    };
    void ForgetKept();

    QStringList keptCaptions_;
    QHash<QString, Ink> kept_;  // keptCaptions_ as drawn in the present look, or empty
    QSize keptAt_;              // the size in pixels and the scale they were drawn at
    qreal keptRatio_ = 0;
};

}  // namespace kenmei
