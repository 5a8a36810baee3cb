// Modal message boxes. A lone CR (or CR LF, or LF) in a text is a line break on
// screen. Tests answer boxes through the answerer instead of showing them.
#pragma once

#include <functional>
#include <string>

class QString;

namespace trimwell::vcl {

enum class BoxIcon { None, Question, Error, Warning, Information };
enum class BoxButtons { Ok, YesNo };
enum class BoxResult { Ok, Yes, No };

struct BoxRequest {
  std::string text;  // as the program wrote it, CR line breaks included
  std::string title;
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
};

using BoxAnswerer = std::function<BoxResult(const BoxRequest&)>;

// When an answerer is set, it is called instead of showing a box.
void SetBoxAnswerer(BoxAnswerer answerer);

// Shows the box modally over the active window and returns the button chosen.
// Closing a Yes/No box without choosing answers No.
BoxResult MessageBox(const std::string& text, const std::string& title, BoxIcon icon,
                     BoxButtons buttons);

// The width a box needs for its title to show whole in the window manager's
// title bar: the title in the desktop's title font (bold, as most title bars
// draw it) with room on its sides for the window icon and the minimise,
// maximise and close buttons. Boxes are made at least this wide (Qt's own
// allowance leaves too little room for the buttons).
int TitleFitWidth(const QString& title);

// The text as it reads on screen: every CR LF, lone CR and lone LF a line break.
QString ScreenText(const std::string& text);

}  // namespace trimwell::vcl
