// The directory list as assistive tools are told of it: a tree whose items
// are the folders it shows, each with its name, its level below the root,
// and whether it is open (the root, the folders down to the current one and
// the current one) or closed (the current folder's subfolders).
#include "controls/directory_tree_accessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include <unordered_map>

#include "controls/NewFCtrl.h"
#include "vcl/application.h"
#include "vcl/list_box.h"

namespace trimwell::controls {
namespace {

// The level of row `row`, 1 for the root: the open folders stand one below
// another, and the subfolders one below the current folder.
int LevelOf(const TNewDirectoryListBox& list, int row) {
  // FillItems adds the entries of the path first, one a row from the root down, so an open row's
  // number gives its depth: row 0 is level 1, row 2 is level 3.
  if (static_cast<TNewFolderKind>(list.Object(row)) != fkClosed) return row + 1;
  // From a subfolder, climb to the nearest open row, the current folder. With open rows 0 and 1
  // and closed rows 2 to 4, row 4 climbs to 1 and gets level 3, as rows 2 and 3 do.
  int current = row;
  while (current > 0 && static_cast<TNewFolderKind>(list.Object(current)) == fkClosed) --current;
  return current + 2;
}

// One row's account. It holds just the list and a row number and reads the rest from the list at
// each question, so it has nothing to refresh, but it means its folder only as long as the rows
// stay as they were. DirectoryTree drops it when they change.
class FolderItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  FolderItem(TNewDirectoryListBox* list, int row) : list_(list), row_(row) {}

  // The pointer clears itself when the list is destroyed, and a rebuild may leave fewer rows than
  // this number.
  bool isValid() const override { return list_ && row_ < list_->Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return list_ ? QAccessible::queryAccessibleInterface(list_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
        return vcl::ScreenName(list_->ShownName(list_->Item(row_)));
      case QAccessible::Description:
        if (static_cast<TNewFolderKind>(list_->Object(row_)) == fkCurrent)
          return QCoreApplication::translate("TNewDirectoryListBox", "Level %1, current folder")
              .arg(LevelOf(*list_, row_));
        return QCoreApplication::translate("TNewDirectoryListBox", "Level %1")
            .arg(LevelOf(*list_, row_));
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    // visualRect answers in the viewport's coordinates, so the corner is mapped through the
    // viewport and not through the list, whose frame would shift it.
    const QRect row = list_->visualRect(list_->model()->index(row_, 0));
    return QRect(list_->viewport()->mapToGlobal(row.topLeft()), row.size());
  }
  QAccessible::Role role() const override { return QAccessible::TreeItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    // A row that is gone is reported as invalid before a model index is made for it.
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const QModelIndex index = list_->model()->index(row_, 0);
    state.focusable = true;
    state.selectable = true;
    state.selected = list_->selectionModel()->isSelected(index);
    // The current row has the focus only while the list itself has it, the same rule as in
    // DirectoryTree::focusChild.
    state.focused = list_->hasFocus() && list_->currentIndex() == index;
    state.expandable = true;
    const bool open = static_cast<TNewFolderKind>(list_->Object(row_)) != fkClosed;
    state.expanded = open;
    state.collapsed = !open;
    const QRect shown = list_->visualRect(index);
    state.invisible = !list_->isVisible();
    // A row scrolled out of view is offscreen, while invisible is kept for a list that is hidden
    // as a whole.
    state.offscreen = !list_->viewport()->rect().intersects(shown);
    state.disabled = !list_->isEnabled();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast picks out the action base: with two bases its address differs from the object's
    // start, and a void pointer would lose that.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // Pressing an item moves the list to its folder, as Enter on it does.
  QStringList actionNames() const override { return {pressAction()}; }
  // The move is queued and not made here, because opening a folder rebuilds the rows, and
  // DirectoryTree then deletes this very item while its method would still be running. The queued
  // call therefore holds copies of the list pointer and the row, never the item itself.
  void doAction(const QString& action) override {
    if (action != pressAction() || !isValid()) return;
    QPointer<TNewDirectoryListBox> list = list_;
    const int row = row_;
    QMetaObject::invokeMethod(
        list,
        [list, row] {
          // The list may have ended or been refilled between the request and this call, so both
          // are checked again.
          if (!list || row >= list->Count()) return;
          vcl::Guarded([&] {
            // The row is selected first, since OpenSelectedItem takes its folder from ItemIndex.
            list->SetItemIndex(row);
            list->OpenSelectedItem();
          });
        },
        Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString&) const override {
    return {QStringLiteral("Return")};
  }

 private:
  QPointer<TNewDirectoryListBox> list_;
  int row_;
};

// The list's own account. It makes a row's item when first asked for it and gives the same one
// again until the rows change.
class DirectoryTree final : public QAccessibleWidget {
 public:
  explicit DirectoryTree(TNewDirectoryListBox* list) : QAccessibleWidget(list, QAccessible::Tree) {
    // Rows are made anew at each move: their accounts go with them.
    QAbstractItemModel* rows = list->model();
    auto drop = [this] { DropItems(); };
    connections_.push_back(QObject::connect(rows, &QAbstractItemModel::modelReset, list, drop));
    connections_.push_back(QObject::connect(rows, &QAbstractItemModel::layoutChanged, list, drop));
    connections_.push_back(QObject::connect(rows, &QAbstractItemModel::rowsRemoved, list, drop));
  }
  ~DirectoryTree() override {
    // The connected lambdas hold this object's address, and the list may outlive it.
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    DropItems();
  }

  int childCount() const override { return List()->Count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= List()->Count()) return nullptr;
    auto found = items_.find(index);
    // An id can outlast its interface. Such an entry is not found here and is replaced by a new
    // item below.
    if (found != items_.end())
      if (QAccessibleInterface* item = QAccessible::accessibleInterface(found->second)) return item;
    auto* item = new FolderItem(List(), index);
    // Registering hands the item to Qt's accessibility cache, so it is freed through its id in
    // DropItems and not with delete.
    items_[index] = QAccessible::registerAccessibleInterface(item);
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Only items already handed out can be found; no item is made for the search.
    for (const auto& [row, id] : items_)
      if (QAccessible::accessibleInterface(id) == child) return row;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint at = List()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = List()->indexAt(at);
    // A point beside or below the rows has no valid index and so no child.
    return index.isValid() ? child(index.row()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = List()->currentIndex();
    return List()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 private:
  TNewDirectoryListBox* List() const { return static_cast<TNewDirectoryListBox*>(widget()); }
  void DropItems() {
    for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
    items_.clear();
  }

  // Row number to registered id. It is mutable because child, a const method, fills it on demand.
  mutable std::unordered_map<int, QAccessible::Id> items_;
  std::vector<QMetaObject::Connection> connections_;
};

// Qt asks with a class name, and null leaves other classes to other factories. The name check is
// what makes the static casts here and in List hold.
QAccessibleInterface* AccountOf(const QString& className, QObject* object) {
  if (className != QLatin1String(TNewDirectoryListBox::staticMetaObject.className()))
    return nullptr;
  return new DirectoryTree(static_cast<TNewDirectoryListBox*>(object));
}

}  // namespace

void InstallDirectoryTreeAccessibility() {
  QAccessible::installFactory(&AccountOf);
}

}  // namespace trimwell::controls
