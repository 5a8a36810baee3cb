#include "forms/aboutform.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "forms/accessible_names.h"
#include "forms/link_colour.h"
#include "forms/product.h"
#include "vcl/accessible.h"
#include "vcl/forms.h"
#include "vcl/modal_guard.h"
#include "vcl/shell.h"

namespace trimwell {

TAbout* About = nullptr;

namespace {

const QSize kClientSize(234, 161);
constexpr int kRightMargin = 8;  // kept free right of the widest text
constexpr int kIconSize = 32;

using MouseMoveHandler = std::function<void(Qt::KeyboardModifiers shift, int x, int y)>;
using ClickHandler = std::function<void()>;

// Runs the handlers bound to one control's mouse events. The control keeps its
// own handling, but its moves stop there: the box behind it never sees them.
class MouseEvents final : public QObject {
 public:
  MouseEvents(QWidget* control, MouseMoveHandler onMove, ClickHandler onClick = {})
      : QObject(control),
        control_(control),
        onMove_(std::move(onMove)),
        onClick_(std::move(onClick)) {
    control->setMouseTracking(true);
    control->setAttribute(Qt::WA_NoMousePropagation);
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_) return false;
    if (event->type() == QEvent::MouseMove && onMove_) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      vcl::Guarded([&] { onMove_(mouse->modifiers(), at.x(), at.y()); });
    } else if (event->type() == QEvent::MouseButtonRelease && onClick_) {
      // A release reaches the control that had the press, so a left release
      // inside the control completes a click on it.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton &&
          control_->rect().contains(mouse->position().toPoint()))
        vcl::Guarded([&] { onClick_(); });
    }
    return false;
  }

 private:
  QWidget* control_;
  MouseMoveHandler onMove_;
  ClickHandler onClick_;
};

QLabel* NewLabel(QWidget* parent, const QString& caption, int x, int y) {
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  label->adjustSize();
  label->move(x, y);
  return label;
}

// A link is red and underlined while the pointer is on it, blue and plain
// otherwise (shades that read on the box's background).
void SetLinkLook(QLabel* link, bool highlighted) {
  QFont font = link->font();
  font.setBold(false);
  font.setItalic(false);
  font.setStrikeOut(false);
  font.setUnderline(highlighted);
  link->setFont(font);
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText,
                   LinkColour(highlighted, link->palette().color(QPalette::Window)));
  link->setPalette(palette);
}

// A link opens its address when clicked (MouseEvents, below), and when Enter
// or Space is pressed on it after Tab gave it the focus.
QLabel* NewLink(QWidget* parent, const QString& caption, const QString& hint, int x, int y,
                std::function<void()> open) {
  auto* link = new vcl::LinkLabel(parent);
  link->setText(caption);
  link->adjustSize();
  link->move(x, y);
  link->OnActivate = std::move(open);
  link->setToolTip(hint);
  link->setCursor(Qt::PointingHandCursor);
  SetLinkLook(link, false);
  return link;
}

// Hands an address to the desktop. The box reports nothing: whatever the
// desktop shows is its own, and a failure is dropped.
void OpenAddress(const std::string& address) {
  try {
    vcl::ShellOpen(address);
  } catch (...) {
  }
}

}  // namespace

TAbout::TAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFont(vcl::PixelFont({"MS Sans Serif"}, 11));
  setWindowTitle(tr("About Trimwell"));
  CreateControls();
  // Where the font in use is wider than the one the layout was drawn for,
  // the box grows to the right rather than cut off the addresses.
  int width = kClientSize.width();
  for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    width = std::max(width, control->geometry().right() + 1 + kRightMargin);
  setFixedSize(width, kClientSize.height());
  BindEvents();
  vcl::KeepModalDialogInFront(this);
  vcl::Guarded([&] { FormCreate(this); });
}

TAbout::~TAbout() {
  if (About == this) About = nullptr;
}

void TAbout::CreateControls() {
  // Created in stacking order: the icon lies above the frame around it.
  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setLineWidth(1);
  Bevel1->setGeometry(10, 10, kIconSize + 2, kIconSize + 2);

  Image1 = NewLabel(this, QString(), 11, 11);
  Image1->resize(kIconSize, kIconSize);

  Label1 = NewLabel(this, QStringLiteral("Norvane Software"), 55, 8);

  BitBtn1 = new QPushButton(tr("&OK"), this);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn1->setGeometry(55, 128, 106, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  Label2 = NewLabel(this, QString::fromLatin1(kProductCaption), 55, 24);
  Label3 = NewLabel(this, QStringLiteral("Copyright 2026 Norvane Software"), 55, 40);
  Label4 = NewLabel(this, tr("Web Site:"), 55, 64);
  const QString site = QString::fromLatin1(WebSiteAddress);
  Label5 = NewLink(this, QUrl(site).host(), site, 108, 64, [this] { Label5Click(Label5); });
  Label6 = NewLabel(this, tr("E-mail:"), 55, 80);
  const QString mail = QString::fromLatin1(SupportAddress);
  Label7 = NewLink(this, mail, tr("Mailto ") + mail, 108, 80, [this] { Label7Click(Label7); });
  Label8 = NewLabel(this, tr("See license.txt for distribution"), 55, 104);
  DescribeAboutControls(*this);
}

// Bevel1 and Label8 have no handler: without mouse tracking they take no
// pointer moves, and the box behind them does not see those moves either.
void TAbout::BindEvents() {
  auto move = [this](void (TAbout::*handler)(QObject*, Qt::KeyboardModifiers, int, int),
                     QWidget* sender) -> MouseMoveHandler {
    return [this, handler, sender](Qt::KeyboardModifiers shift, int x, int y) {
      (this->*handler)(sender, shift, x, y);
    };
  };
  new MouseEvents(this, move(&TAbout::FormMouseMove, this));
  for (QWidget* control :
       std::initializer_list<QWidget*>{Image1, Label1, Label2, Label3, Label4, Label6, BitBtn1})
    new MouseEvents(control, move(&TAbout::FormMouseMove, control));
  new MouseEvents(Label5, move(&TAbout::Label5MouseMove, Label5), [this] { Label5Click(Label5); });
  new MouseEvents(Label7, move(&TAbout::Label7MouseMove, Label7), [this] { Label7Click(Label7); });
}

// Event handlers.

void TAbout::FormCreate(QObject*) {
  Image1->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
}

void TAbout::FormClose(QObject*, vcl::CloseAction& Action) {
  Action = vcl::CloseAction::Free;
}

void TAbout::FormMouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
  SetLinkLook(Label5, false);
  SetLinkLook(Label7, false);
}

void TAbout::Label5MouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
  SetLinkLook(Label5, true);
  SetLinkLook(Label7, false);
}

void TAbout::Label7MouseMove(QObject*, Qt::KeyboardModifiers, int, int) {
  SetLinkLook(Label5, false);
  SetLinkLook(Label7, true);
}

void TAbout::Label5Click(QObject*) {
  OpenAddress(WebSiteAddress);
}

void TAbout::Label7Click(QObject*) {
  OpenAddress(std::string("mailto:") + SupportAddress);
}

// Qt events.

void TAbout::done(int result) {
  vcl::CloseAction action = vcl::CloseAction::Hide;
  vcl::Guarded([&] { FormClose(this, action); });
  if (action == vcl::CloseAction::None) return;
  // Freed once the modal display has returned.
  if (action == vcl::CloseAction::Free) setAttribute(Qt::WA_DeleteOnClose);
  QDialog::done(result);
}

void TAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  vcl::CentreOnScreenOnceFramed(this);
}

}  // namespace trimwell
