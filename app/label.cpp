#include "app/label.h"

#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

void TLabel::setAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitText();
}

void TLabel::setCaption(const QString& caption) {
  setText(caption);
  FitText();
}

void TLabel::SetAlarmed(bool alarmed) {
  if (alarmed == alarmed_) return;
  alarmed_ = alarmed;
  if (!alarmed) {
    setPalette(ownPalette_);
    return;
  }
  ownPalette_ = palette();
  QPalette red = ownPalette_;
  red.setColor(QPalette::WindowText, QColor::fromRgba(kAlarmColour));
  setPalette(red);
}

void TLabel::FitText() {
  // As wide as the caption and as high as a line of the font.
  if (!autoSize_) return;
  const QFontMetrics metrics = fontMetrics();
  resize(metrics.horizontalAdvance(text()), metrics.height());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The font may come late, from a style sheet when the label is polished.
  if (event->type() == QEvent::FontChange) FitText();
}

void TLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}
