// Small controls of the window layer: a label, a panel with a centred
// caption, a button with a glyph that never takes the focus, a push button
// with a picture, a one-line edit and a check box that tell every change of
// their value, and a progress bar that paints while a long command keeps the
// event loop waiting.
#pragma once

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <chrono>
#include <functional>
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
  // A glyph drawn for the button's face colour, drawn again when the
  // desktop's palette changes.
  void SetGlyph(std::function<QImage(const QColor& face)> draw);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  std::function<QImage(const QColor& face)> drawGlyph_;
};

// A push button with a picture left of its caption. The glyph is a strip of
// equal square frames: the first is drawn when the button is enabled, the
// second (when there is one) when it is disabled.
class BitBtn : public QPushButton {
  Q_OBJECT

 public:
  explicit BitBtn(QWidget* parent = nullptr);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The bottom-left pixel's colour is transparent wherever it occurs.
  void SetGlyph(const QImage& strip);

 private:
  std::string caption_;
};

// A one-line edit whose text is bytes in the locale's encoding. OnChange runs
// after every change of the text, typed or set, and only then.
class Edit : public QLineEdit {
  Q_OBJECT

 public:
  explicit Edit(QWidget* parent = nullptr);
  std::string Text() const;
  void SetText(const std::string& text);
  // Whether Text gives `text` back byte for byte once it is set: false for
  // bytes that are not text in the locale's encoding.
  static bool Holds(const std::string& text);
  std::function<void()> OnChange;
};

// A check box whose OnClick runs after every change of its state, clicked or
// set, and only then.
class CheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit CheckBox(QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked) { setChecked(checked); }
  std::function<void()> OnClick;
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
