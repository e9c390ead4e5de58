// An integer spin field whose value is its text.
//
// The value is the text read as a decimal integer, the minimum when the text
// is not one; equal bounds mean unbounded, otherwise values are kept within
// them. The buttons and the up and down keys add or subtract the increment;
// nothing else steps it.
// Typing accepts digits, "+", "-", the locale's decimal separator and control
// characters other than carriage return; any other character, Enter included,
// is discarded with a beep. The text is free to hold what does not parse
// (4.5, or nothing at all); it then reads as the minimum.
#pragma once

#include <QAbstractSpinBox>
#include <QString>

class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(int increment READ increment WRITE setIncrement)
  Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  int value() const;
  // Writes the value's decimal text.
  void setValue(int value);

  void setText(const QString& text);

  int increment() const { return increment_; }
  void setIncrement(int increment) { increment_ = increment; }
  int minValue() const { return minValue_; }
  void setMinValue(int value) { minValue_ = value; }
  int maxValue() const { return maxValue_; }
  void setMaxValue(int value) { maxValue_ = value; }

  void stepBy(int steps) override;

  // Whether typing `c` is accepted.
  static bool IsAcceptedCharacter(QChar c);

 signals:
  // A typed character was discarded (after the beep).
  void characterRejected();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  // The wheel does not step the value: only the buttons and the arrow keys do.
  void wheelEvent(QWheelEvent* event) override;
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& position) const override;

 private:
  int Bounded(long long value) const;
  // Discards what was typed, with the system's beep.
  void Reject(QEvent* event);

  int increment_ = 1;
  int minValue_ = 0;
  int maxValue_ = 0;
};
