// How the window layer's own controls present themselves to assistive tools
// (screen readers, magnifiers), where Qt's account of a label says too
// little: a panel that shows a status or only holds other controls, a
// caption drawn a second time for its looks, a window given a plain role,
// and a text that is a link.
#pragma once

#include <QAccessible>
#include <QLabel>

#include <functional>

namespace trimwell::vcl {

// Installs the accounts below; the application object does it once.
void InstallAccessibility();

// The role assistive tools are told for a control of this layer (a Panel) or
// a window class of the program's own. A Panel is otherwise a label, or a
// panel when it holds other controls.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);

// Leaves a control out of what assistive tools are told, as a copy of a text
// that only makes its shadow. Its parent must be a Panel.
void HideFromAssistiveTools(QWidget* control);

// A text that opens something. Tab gives it the focus (a click does not, so
// a mouse user sees no focus frame), and Enter or Space then activate it, as
// does an assistive tool's action; a click is its owner's to handle.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);
  std::function<void()> OnActivate;
  void Activate();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace trimwell::vcl
