// The rows of the window layer's owner-drawn list and combo boxes: byte
// strings, each with a number stored beside it. Rows added between
// BeginUpdate and EndUpdate reach the views as one reset, so a rebuild of
// thousands of rows is one layout and one redraw.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace trimwell::vcl {

class ItemsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  int Count() const { return static_cast<int>(rows_.size()); }
  const std::string& Text(int index) const { return rows_[static_cast<size_t>(index)].text; }
  int Object(int index) const { return rows_[static_cast<size_t>(index)].object; }
  void Add(const std::string& text, int object);
  // What assistive tools are told of a row in place of its text (and what a
  // view's keyboard search reads, so it should begin with the text).
  void SetSpoken(int index, const QString& spoken);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The row's text as it reads on screen, for the views' keyboard search.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    std::string text;
    int object;
    QString spoken;
  };
  std::vector<Row> rows_;
  int updates_ = 0;
};

}  // namespace trimwell::vcl
