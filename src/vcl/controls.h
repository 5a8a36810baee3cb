// Small controls of the window layer: a label, a panel with a centred
// caption, a button with a glyph that never takes the focus, and a progress
// bar that paints while a long command keeps the event loop waiting.
#pragma once

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <chrono>
#include <string>

namespace trimwell::vcl {

// A caption of plain text: its bytes are kept as given, and shown as the
// locale's text (no markup, no mnemonics).
class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent = nullptr);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 private:
  std::string caption_;
};

// A label with its caption centred.
class Panel : public Label {
  Q_OBJECT

 public:
  explicit Panel(QWidget* parent = nullptr);
};

class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);
  // The glyph's bottom-left pixel colour is transparent wherever it occurs.
  void SetGlyph(const QImage& glyph);
};

// A copy of `glyph` in which every pixel of its bottom-left pixel's colour is
// transparent.
QImage TransparentGlyph(const QImage& glyph);

class ProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  int Max() const { return maximum(); }
  int Position() const { return value(); }
  // A position outside the range is clamped to it, as is the position when the
  // range shrinks below it.
  void SetMax(int max);
  void SetPosition(int position);

 private:
  // Paints at once when the last paint is long enough ago to be seen, so the
  // bar moves while a command runs without an event loop.
  void PaintIfDue();
  std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace trimwell::vcl
