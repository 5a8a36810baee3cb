/*
 * Takes the place of Qt's accessibility bridge on its bus connection and answers questions about
 * places in screen pixels. TellScaledPlaces registers the reply types, installs an observer and
 * has StandInFront tried repeatedly; StandInFront swaps the bridge's registration for a
 * ScaledPlaces that holds the bridge. From then on messages reach handleMessage, which sends
 * Component and Text questions to Answer and AnswerText. These scale places with ToScreenPixels,
 * turn points back with FromScreenPixels, and leave what they do not know to the bridge.
 */
#include "vcl/scaled_places.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace trimwell::vcl {
namespace {

// Where Qt's bridge lives: its own connection to the accessibility bus, and
// the path under which it serves every accessible object.
constexpr const char* kBridgeConnection = "a11y";
constexpr const char* kAccessiblePath = "/org/a11y/atspi/accessible";
constexpr const char* kComponentInterface = "org.a11y.atspi.Component";
constexpr const char* kTextInterface = "org.a11y.atspi.Text";
constexpr unsigned kScreenCoordinates = 0;  // else window coordinates

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ObjectReference {
  QString service;
  QDBusObjectPath path;
};

// Writes the four numbers as one D-Bus structure, (iiii). Qt works out the type's signature from
// this operator, so its fields and their order must match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const ScreenRect& rect) {
  argument.beginStructure();
  argument << rect.x << rect.y << rect.width << rect.height;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ScreenRect& rect) {
  argument.beginStructure();
  argument >> rect.x >> rect.y >> rect.width >> rect.height;
  argument.endStructure();
  return argument;
}

// Travels as the structure (so), a bus name followed by an object path.
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
  argument.beginStructure();
  argument << reference.service << reference.path;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
  argument.beginStructure();
  argument >> reference.service >> reference.path;
  argument.endStructure();
  return argument;
}

}  // namespace
}  // namespace trimwell::vcl

// The macro has to stand outside any namespace and before the first QVariant::fromValue of the
// type, which is why the namespaces close here and open again below.
Q_DECLARE_METATYPE(trimwell::vcl::ScreenRect)
Q_DECLARE_METATYPE(trimwell::vcl::ObjectReference)

namespace trimwell::vcl {
namespace {

bool ScreenIsScaled() {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->devicePixelRatio() != 1.0) return true;
  return false;
}

// Qt's scaling keeps each screen's top-left corner where it is and scales
// the distances from it.
QScreen* ScreenOf(const QPoint& at) {
  // A point on no screen, as of a control moved out of view, is measured by the primary screen;
  // the result is null only when there is no screen at all.
  QScreen* screen = QGuiApplication::screenAt(at);
  return screen ? screen : QGuiApplication::primaryScreen();
}

int Scaled(int value, qreal factor) {
  return static_cast<int>(std::lround(value * factor));
}

// The rectangle's centre picks the screen, so one that straddles two screens is scaled by a single
// factor. With a screen at (1920, 0) and factor 2, a 100 by 20 control at (2020, 50) lies 100 and
// 50 from the corner and becomes 200 by 40 at (2120, 100).
QRect ToScreenPixels(const QRect& rect) {
  if (rect.isNull()) return rect;
  const QScreen* screen = ScreenOf(rect.center());
  if (!screen) return rect;
  const qreal factor = screen->devicePixelRatio();
  const QPoint origin = screen->geometry().topLeft();
  const QPoint offset = rect.topLeft() - origin;
  return {origin.x() + Scaled(offset.x(), factor), origin.y() + Scaled(offset.y(), factor),
          Scaled(rect.width(), factor), Scaled(rect.height(), factor)};
}

QPoint FromScreenPixels(const QPoint& at) {
  // The screen a point in screen pixels lies on: its corner is the same in
  // both measures, its size is scaled.
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    const qreal factor = screen->devicePixelRatio();
    // The screen's area in pixels: 1920 by 1080 at factor 2 covers 3840 by 2160 from the same
    // corner.
    const QRect pixels(logical.topLeft(), logical.size() * factor);
    if (!pixels.contains(at)) continue;
    const QPoint offset = at - logical.topLeft();
    // Rounds down, so that every pixel of a logical unit leads to that unit: at factor 2 from
    // corner (1920, 0), the pixels x 2120 and 2121 both give 2020. A point on no screen comes back
    // unchanged.
    return logical.topLeft() + QPoint(static_cast<int>(std::floor(offset.x() / factor)),
                                      static_cast<int>(std::floor(offset.y() / factor)));
  }
  return at;
}

// The window an accessible object lies in: the last one below the
// application on the way up.
QAccessibleInterface* WindowOf(QAccessibleInterface* object) {
  // The climb also ends at an object without a parent, which then counts as the window; a null
  // object gives null.
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  while (object && object->parent() && object->parent() != application) object = object->parent();
  return object;
}

class ScaledPlaces final : public QDBusVirtualObject {
 public:
  explicit ScaledPlaces(QDBusVirtualObject* bridge) : bridge_(bridge) {}

  QString introspect(const QString& path) const override {
    return bridge_ ? bridge_->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Answer returns false for a member it does not handle or an object it cannot find, and the
    // message then falls through to the bridge.
    if (message.interface() == QLatin1String(kComponentInterface) && Answer(message, connection))
      return true;
    if (message.interface() == QLatin1String(kTextInterface) && AnswerText(message, connection))
      return true;
    return bridge_ && bridge_->handleMessage(message, connection);
  }

 private:
  // Finds the object a path names: "root" is the application, a number is the id Qt gave the
  // object, the same one PathOf writes. Anything else gives null, which leaves the message to the
  // bridge.
  static QAccessibleInterface* ObjectAt(const QString& path) {
    const QString prefix = QLatin1String(kAccessiblePath) + '/';
    if (!path.startsWith(prefix)) return nullptr;
    const QString name = path.mid(prefix.size());
    if (name == QLatin1String("root")) return QAccessible::queryAccessibleInterface(qApp);
    bool number = false;
    const QAccessible::Id id = name.toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
  }

  static QString PathOf(QAccessibleInterface* object) {
    // The path that stands for no object, sent when nothing lies at the point asked for.
    if (!object || !object->isValid()) return QStringLiteral("/org/a11y/atspi/null");
    if (object->role() == QAccessible::Application)
      return QLatin1String(kAccessiblePath) + QStringLiteral("/root");
    return QLatin1String(kAccessiblePath) + '/' + QString::number(QAccessible::uniqueId(object));
  }

  // The object's place in screen pixels, on the screen or in its window.
  static QRect PlaceOf(QAccessibleInterface* object, unsigned coordinates) {
    // Both rectangles are scaled before they are subtracted. At factor 2 on a screen at (0, 0), a
    // control at (150, 120) in a window at (100, 100) gives (300, 240) less (200, 200), so (100,
    // 40) in the window.
    const QRect place = ToScreenPixels(object->rect());
    if (coordinates == kScreenCoordinates) return place;
    QAccessibleInterface* window = WindowOf(object);
    const QRect frame = window ? ToScreenPixels(window->rect()) : QRect();
    return place.translated(-frame.topLeft());
  }

  // The way back from PlaceOf: adds the window's corner while still in screen pixels, then
  // converts to Qt's units, in which the accessible objects are asked.
  static QPoint ScreenPointOf(QAccessibleInterface* object, QPoint at, unsigned coordinates) {
    if (coordinates != kScreenCoordinates) {
      QAccessibleInterface* window = WindowOf(object);
      if (window) at += ToScreenPixels(window->rect()).topLeft();
    }
    return FromScreenPixels(at);
  }

  bool Answer(const QDBusMessage& message, const QDBusConnection& connection) const {
    QAccessibleInterface* object = ObjectAt(message.path());
    if (!object || !object->isValid()) return false;
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // An argument the caller left out counts as 0.
    auto argument = [&](int i) { return i < arguments.size() ? arguments[i].toInt() : 0; };
    QDBusMessage reply;
    if (member == QLatin1String("GetExtents")) {
      const QRect place = PlaceOf(object, static_cast<unsigned>(argument(0)));
      reply = message.createReply(
          QVariant::fromValue(ScreenRect{place.x(), place.y(), place.width(), place.height()}));
    } else if (member == QLatin1String("GetPosition")) {
      const QRect place = PlaceOf(object, static_cast<unsigned>(argument(0)));
      // A list is sent as separate values, here two integers, unlike the single structure
      // GetExtents replies with.
      reply = message.createReply(QVariantList{place.x(), place.y()});
    } else if (member == QLatin1String("GetSize")) {
      const QRect place = PlaceOf(object, kScreenCoordinates);
      reply = message.createReply(QVariantList{place.width(), place.height()});
    } else if (member == QLatin1String("Contains")) {
      const QPoint at =
          ScreenPointOf(object, {argument(0), argument(1)}, static_cast<unsigned>(argument(2)));
      reply = message.createReply(object->rect().contains(at));
    } else if (member == QLatin1String("GetAccessibleAtPoint")) {
      const QPoint at =
          ScreenPointOf(object, {argument(0), argument(1)}, static_cast<unsigned>(argument(2)));
      QAccessibleInterface* found = nullptr;
      // Goes down child by child to the innermost object at the point; when no child lies there,
      // found stays null.
      for (QAccessibleInterface* inner = object->childAt(at.x(), at.y()); inner;
           inner = inner->childAt(at.x(), at.y()))
        found = inner;
      reply = message.createReply(QVariant::fromValue(
          ObjectReference{connection.baseService(), QDBusObjectPath(PathOf(found))}));
    } else {
      return false;
    }
    connection.send(reply);
    return true;
  }

  // The places of a text's characters, where a magnifier follows the caret.
  bool AnswerText(const QDBusMessage& message, const QDBusConnection& connection) const {
    QAccessibleInterface* object = ObjectAt(message.path());
    QAccessibleTextInterface* text =
        object && object->isValid() ? object->textInterface() : nullptr;
    if (!text) return false;
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    auto argument = [&](int i) { return i < arguments.size() ? arguments[i].toInt() : 0; };
    auto windowCorner = [&](unsigned coordinates) {
      QAccessibleInterface* window = WindowOf(object);
      return coordinates == kScreenCoordinates || !window
                 ? QPoint()
                 : ToScreenPixels(window->rect()).topLeft();
    };
    QDBusMessage reply;
    if (member == QLatin1String("GetCharacterExtents") ||
        member == QLatin1String("GetRangeExtents")) {
      const bool range = member == QLatin1String("GetRangeExtents");
      const int first = argument(0);
      // The end offset is exclusive: a range from 2 to 5 covers the characters 2, 3 and 4. An
      // empty range runs no loop and leaves a null rectangle.
      const int last = range ? argument(1) - 1 : first;
      const unsigned coordinates = static_cast<unsigned>(argument(range ? 2 : 1));
      QRect place;
      // Joined in Qt's units and scaled once, so rounding does not add up over the characters.
      for (int i = first; i <= last; ++i) place |= text->characterRect(i);
      place = ToScreenPixels(place).translated(-windowCorner(coordinates));
      reply =
          message.createReply(QVariantList{place.x(), place.y(), place.width(), place.height()});
    } else if (member == QLatin1String("GetOffsetAtPoint")) {
      const unsigned coordinates = static_cast<unsigned>(argument(2));
      const QPoint at =
          FromScreenPixels(QPoint(argument(0), argument(1)) + windowCorner(coordinates));
      reply = message.createReply(text->offsetAtPoint(at));
    } else {
      return false;
    }
    connection.send(reply);
    return true;
  }

  // Becomes null by itself if the bridge is destroyed; messages are then answered here or not at
  // all.
  QPointer<QDBusVirtualObject> bridge_;
};

// Stands in front of the bridge if it is on the bus and not stood in front
// of yet.
void StandInFront() {
  if (!ScreenIsScaled()) return;
  QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
  // Until the bridge has opened its connection there is nothing to replace, and a later try finds
  // it.
  if (!bus.isConnected()) return;
  const QString path = QString::fromLatin1(kAccessiblePath);
  auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
  if (!bridge || dynamic_cast<ScaledPlaces*>(bridge)) return;
  auto* standIn = new ScaledPlaces(bridge);
  standIn->setParent(bridge);
  bus.unregisterObject(path, QDBusConnection::UnregisterTree);
  if (!bus.registerVirtualObject(path, standIn, QDBusConnection::SubPath)) {
    // The bridge goes back to answering on its own.
    delete standIn;
    bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
  }
}

// The bridge goes on the bus when accessibility is turned on, after it has
// told so: the stand-in follows once the events in hand are through.
class Activation final : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active) QTimer::singleShot(0, qApp, &StandInFront);
  }
};

}  // namespace

void TellScaledPlaces() {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !ScreenIsScaled()) return;
  // The types must be known to QtDBus before a reply carries one, so this comes before any try.
  qDBusRegisterMetaType<ScreenRect>();
  qDBusRegisterMetaType<ObjectReference>();
  // Qt keeps only the pointer, so the observer has to outlive this call.
  static Activation activation;
  QAccessible::installActivationObserver(&activation);
  // The bridge may be on the bus already, or get there a moment after it
  // turned accessibility on.
  QTimer::singleShot(0, qApp, &StandInFront);
  auto* retry = new QTimer(qApp);
  retry->setInterval(500);
  int tries = 0;
  // The lambda counts in its own copy of tries, as the local one is gone when the timer fires.
  // Twenty ticks of 500 ms make about ten seconds, after which the timer deletes itself.
  QObject::connect(retry, &QTimer::timeout, retry, [retry, tries]() mutable {
    StandInFront();
    if (++tries == 20) retry->deleteLater();
  });
  retry->start();
}

}  // namespace trimwell::vcl
