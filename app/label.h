// A text label that reports a click (a left button pressed and released over
// it) and, unless told otherwise, sizes itself to its text: its top-left
// corner stays where it is and its size follows the text in its font.
#pragma once

#include <QLabel>

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

 public:
  using QLabel::QLabel;

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize);

  // Sets the caption, resizing the label to it when it sizes itself.
  void setCaption(const QString& caption);

 signals:
  void clicked();

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FitText();

  bool autoSize_ = true;
  bool pressed_ = false;
};
