#include "vcl/accessible.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <optional>

#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/scaled_places.h"

namespace trimwell::vcl {
namespace {

constexpr const char* kRoleProperty = "trimwellAccessibleRole";
constexpr const char* kHiddenProperty = "trimwellAccessibleHidden";

// The child controls assistive tools are told of, in the order Qt tells
// them: windows and menus are reported on their own, hidden ones not at all.
QList<QWidget*> ToldChildren(const QWidget* widget) {
  QList<QWidget*> children;
  for (QObject* object : widget->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || qobject_cast<QMenu*>(child) ||
        child->property(kHiddenProperty).toBool())
      continue;
    children.append(child);
  }
  return children;
}

std::optional<QAccessible::Role> ChosenRole(const QObject* object) {
  const QVariant role = object->property(kRoleProperty);
  if (!role.isValid()) return std::nullopt;
  return static_cast<QAccessible::Role>(role.toInt());
}

// A panel: the label it is, a status it shows, or the controls it holds.
class PanelAccessible final : public QAccessibleWidget {
 public:
  explicit PanelAccessible(Panel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}

  QAccessible::Role role() const override {
    if (std::optional<QAccessible::Role> chosen = ChosenRole(object())) return *chosen;
    return ToldChildren(widget()).isEmpty() ? QAccessible::StaticText : QAccessible::Pane;
  }
  QString text(QAccessible::Text t) const override {
    QString told = QAccessibleWidget::text(t);
    // A text it shows names it, unless it only holds other controls.
    if (t == QAccessible::Name && told.isEmpty() && role() != QAccessible::Pane)
      told = static_cast<const Panel*>(widget())->text();
    return told;
  }
  int childCount() const override { return static_cast<int>(ToldChildren(widget()).size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = ToldChildren(widget());
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    return static_cast<int>(
        ToldChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
  }
};

// A link: named by its text, described by its hint, activated by its action.
class LinkAccessible final : public QAccessibleWidget {
 public:
  explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

  // Named by its own text: the label beside it is told as its label.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return static_cast<const LinkLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    // Later, from the event loop: what the link opens never holds up the
    // tool that asked.
    auto* link = static_cast<LinkLabel*>(widget());
    QMetaObject::invokeMethod(
        link, [link] { link->Activate(); }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }
};

QAccessibleInterface* AccountOf(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (className == QLatin1String(Panel::staticMetaObject.className()))
    return new PanelAccessible(static_cast<Panel*>(widget));
  if (className == QLatin1String(LinkLabel::staticMetaObject.className()))
    return new LinkAccessible(static_cast<LinkLabel*>(widget));
  // A window class of the program's own with a role chosen for it. Qt's own
  // classes come after the program's in the class chain, so this is asked
  // first.
  if (std::optional<QAccessible::Role> chosen = ChosenRole(object);
      chosen && className == QLatin1String(object->metaObject()->className()))
    return new QAccessibleWidget(widget, *chosen);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(&AccountOf);
  TellScaledPlaces();
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
  control->setProperty(kRoleProperty, static_cast<int>(role));
}

void HideFromAssistiveTools(QWidget* control) {
  control->setProperty(kHiddenProperty, true);
}

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::Activate() {
  if (OnActivate) Guarded([this] { OnActivate(); });
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (event->isAutoRepeat()) return event->accept();
      Activate();
      return event->accept();
    default:
      QLabel::keyPressEvent(event);
  }
}

void LinkLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.backgroundColor = palette().color(backgroundRole());
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace trimwell::vcl
