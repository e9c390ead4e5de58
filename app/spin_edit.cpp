#include "app/spin_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The text as a decimal integer: an optional sign and at least one digit,
// nothing else, within the 32-bit range.
std::optional<int> ParseDecimal(const QString& text) {
  const std::string bytes = text.toStdString();
  std::string_view digits = bytes;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  unsigned long long magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const long long value = negative ? -static_cast<long long>(std::min(magnitude, 1ull << 32))
                                   : static_cast<long long>(std::min(magnitude, 1ull << 32));
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) { setValue(0); }

int TSpinEdit::value() const { return Bounded(ParseDecimal(text()).value_or(minValue_)); }

void TSpinEdit::setValue(int value) { lineEdit()->setText(QString::number(Bounded(value))); }

void TSpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

void TSpinEdit::stepBy(int steps) {
  setValue(Bounded(static_cast<long long>(value()) + static_cast<long long>(steps) * increment_));
}

int TSpinEdit::Bounded(long long value) const {
  // Stepping past the ends of the 32-bit range stops there.
  value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  if (minValue_ != maxValue_) value = std::clamp<long long>(value, minValue_, maxValue_);
  return static_cast<int>(value);
}

bool TSpinEdit::IsAcceptedCharacter(QChar c) {
  if (c.unicode() < 0x20) return c != QChar('\r');
  if (c >= QChar('0') && c <= QChar('9')) return true;
  if (c == QChar('+') || c == QChar('-')) return true;
  const QString separator = QLocale().decimalPoint();
  return separator.size() == 1 && c == separator.front();
}

void TSpinEdit::Reject(QEvent* event) {
  event->accept();
  QApplication::beep();
  emit characterRejected();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  // Only the arrow keys and the buttons step the value.
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    event->ignore();
    return;
  }
  // Delete edits the text but types no character, whatever Qt puts in
  // text(); a key with Ctrl (and not Alt, which would make it AltGr) types
  // a control character, whatever letter Qt reports. Ctrl+M types carriage
  // return, which is refused like Enter.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool control = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
  if (control && event->key() == Qt::Key_M) {
    Reject(event);
    return;
  }
  if (event->key() != Qt::Key_Delete && !control) {
    const QString typed = event->text();
    if (!std::all_of(typed.begin(), typed.end(), IsAcceptedCharacter)) {
      Reject(event);
      return;
    }
  }
  QAbstractSpinBox::keyPressEvent(event);
}

bool TSpinEdit::event(QEvent* event) {
  // Text composed through an input method is typed text as well. The spin
  // box hands such events straight to its line edit, so they are caught here.
  if (event->type() == QEvent::InputMethod) {
    const QString typed = static_cast<QInputMethodEvent*>(event)->commitString();
    if (!std::all_of(typed.begin(), typed.end(), IsAcceptedCharacter)) {
      Reject(event);
      return true;
    }
  }
  return QAbstractSpinBox::event(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) { event->ignore(); }

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

QValidator::State TSpinEdit::validate(QString&, int&) const {
  // Typed characters are filtered as they are typed; whatever text results
  // is kept as it stands and read as a number only when the value is asked.
  return QValidator::Acceptable;
}
