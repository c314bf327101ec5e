#pragma once

#include <QString>
#include <QWidget>

namespace kenmei {

// The bottom bar: a raised one-pixel bevel around a button-face ground.
class TPanel : public QWidget {
    Q_OBJECT

  public:
    TPanel(QWidget* parent, const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kenmei
