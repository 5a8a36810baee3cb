// A list box of byte strings with extended selection and owner-drawn rows of a
// fixed height. The item index is the caret: setting it moves the focus and
// scrolls to the row without changing the selection. As in any multi-select
// list, the caret stands on a row whenever there are rows (the first one until
// it is moved), so the item index is -1 only for an empty list.
//
// Appending stays cheap in a long list, also when the caret is set after each
// row added: rows added wait to be laid out until events are next dispatched
// (or a row's place is asked for), and the scroll to the caret's row waits
// with them, so a run of appends lays out the list once, not once per row.
#pragma once

#include <QListWidget>
#include <QPersistentModelIndex>

#include <functional>
#include <string>
#include <vector>

namespace trimwell::vcl {

// How an entry's bytes read on screen: the locale's text (UTF-8), with a
// replacement glyph (U+FFFD) for every byte that is not part of a valid
// character and for every control character, which no font draws.
QString ScreenName(const std::string& bytes);

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr, int itemHeight = 15);

  int Count() const { return count(); }
  // The entry's bytes, exactly as added.
  std::string Item(int index) const;
  std::vector<std::string> Items() const;
  void Add(const std::string& entry);
  // An entry shown as `shown` rather than as its own bytes.
  void Add(const std::string& entry, const QString& shown);
  void Clear() { clear(); }
  void Delete(int index);
  bool Selected(int index) const;

  // The caret's row, or -1 for an empty list.
  int ItemIndex() const { return currentRow(); }
  // Moves the caret and scrolls its row into view.
  void SetItemIndex(int index);
  // Moves the caret and leaves the scroll to ScrollToCaret, for a caret that
  // moves many times before the list is next painted: one scroll then
  // follows it, where a scroll per move would move the rows on screen (and
  // ask the display where the mouse is) each time.
  void MoveCaret(int index);
  // Scrolls the caret's row into view if a MoveCaret left it to this.
  void ScrollToCaret();

  int ItemHeight() const { return itemHeight_; }
  // Whether the entry's text is wider than its row, so that the row shows
  // only its beginning.
  bool EntryCut(int index) const;

  // Lays out the rows, then makes the scroll that waited for the layout.
  void doItemsLayout() override;

  // Run before the list's own handling of the event.
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int itemHeight_;
  bool rowsAdded_ = false;              // rows added since the last layout
  bool caretScrollPending_ = false;     // the caret moved, its scroll left to ScrollToCaret
  QPersistentModelIndex scrollTarget_;  // the row to scroll to after the next layout
};

}  // namespace trimwell::vcl
