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

// The text as it reads on screen: every CR LF, lone CR and lone LF a line break.
QString ScreenText(const std::string& text);

}  // namespace trimwell::vcl
