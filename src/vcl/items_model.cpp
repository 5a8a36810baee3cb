/*
 * Each change reaches the views by its own signal or, while updates_ is above 0, silently within
 * the reset that the outermost BeginUpdate opened and its EndUpdate closes.
 */
#include "vcl/items_model.h"

#include "vcl/list_box.h"

namespace trimwell::vcl {

void ItemsModel::Add(const std::string& text, int object) {
  if (updates_ > 0) {
    rows_.push_back({text, object, {}});
    return;
  }
  // The new row's number is the count before the push: with 3 rows, 3 to 3.
  beginInsertRows(QModelIndex(), Count(), Count());
  rows_.push_back({text, object, {}});
  endInsertRows();
}

void ItemsModel::SetSpoken(int index, const QString& spoken) {
  if (index < 0 || index >= Count()) return;
  rows_[static_cast<size_t>(index)].spoken = spoken;
  if (updates_ == 0) emit dataChanged(this->index(index), this->index(index));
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
  // Pairs nest: only the step from 0 to 1 opens the reset.
  if (updates_++ == 0) beginResetModel();
}

void ItemsModel::EndUpdate() {
  // An EndUpdate without a BeginUpdate changes nothing.
  if (updates_ > 0 && --updates_ == 0) endResetModel();
}

int ItemsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : Count();
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  if (role == Qt::DisplayRole) {
    const QString& spoken = rows_[static_cast<size_t>(index.row())].spoken;
    return spoken.isEmpty() ? ScreenName(Text(index.row())) : spoken;
  }
  return {};
}

}  // namespace trimwell::vcl
