// A text label that reports a click (a left button pressed and released over
// it) and, unless told otherwise, sizes itself to its text: its top-left
// corner stays where it is and its size follows the text in its font.
#pragma once

#include <QLabel>
#include <QPalette>

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

 public:
  using QLabel::QLabel;

  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize);

  // Sets the caption, resizing the label to it when it sizes itself.
  void setCaption(const QString& caption);

  // Shows the text in the alarm colour, or back in its own; the text, font
  // and size stay as they are.
  void SetAlarmed(bool alarmed);
  bool Alarmed() const { return alarmed_; }
  // A red that reads as an error on light and dark windows alike.
  static constexpr QRgb kAlarmColour = 0xFFC0'1C28;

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
  bool alarmed_ = false;
  QPalette ownPalette_;
};
