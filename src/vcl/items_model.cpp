#include "vcl/items_model.h"

#include "vcl/list_box.h"

namespace trimwell::vcl {

void ItemsModel::Add(const std::string& text, int object) {
  if (updates_ > 0) {
    rows_.push_back({text, object});
    return;
  }
  beginInsertRows(QModelIndex(), Count(), Count());
  rows_.push_back({text, object});
  endInsertRows();
}

void ItemsModel::Clear() {
  if (updates_ > 0) {
    rows_.clear();
    return;
  }
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ItemsModel::BeginUpdate() {
  if (updates_++ == 0) beginResetModel();
}

void ItemsModel::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) endResetModel();
}

int ItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  if (role == Qt::DisplayRole) return ScreenName(Text(index.row()));
  return {};
}

}  // namespace trimwell::vcl
