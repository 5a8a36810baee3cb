// Top-level forms and the application's life: the form factory, whose first
// form is the application's main form, modal display, the message loop, and
// ending the application. Closing the main form ends the application.
#pragma once

#include <QFont>
#include <QStringList>

class QWidget;

namespace trimwell::vcl {

// Takes ownership of a new form until DestroyForms; the first one becomes the
// main form.
void AddForm(QWidget* form);

// Creates a form of type Form into `reference` and hands it to the application.
template <class Form>
void CreateForm(Form*& reference) {
  reference = new Form();
  AddForm(reference);
}

// The first form created through the factory, or null.
QWidget* MainForm();

// Shows `form` modally and returns once it is hidden (closed) or destroyed, or
// the application ends. Meanwhile the other visible windows are disabled, so
// none of them takes a key or a click. The form gets no modal hint for the
// window manager: it stays a normal window, which may be the only one shown.
void ShowModal(QWidget* form);

// Shows the main form and runs the message loop until the application is told
// to end; then destroys every form, newest first. Returns the exit status.
int Run();

// Tells the application to end: the message loop of Run and every modal loop
// inside it return. Outside Run it only records the request.
void Terminate();
bool Terminated();

// Destroys every form made through the factory, newest first, and forgets the
// main form and any end request.
void DestroyForms();

// A font of the first installed of `families`, `pixels` high.
QFont PixelFont(const QStringList& families, int pixels, bool bold = false);

// Moves a top-level form so that its frame is centred on its screen.
void CentreOnScreen(QWidget* form);
// The same for a form just shown, whose frame the window manager has not put
// around it yet: it is centred again, once, when it is on screen framed.
void CentreOnScreenOnceFramed(QWidget* form);

}  // namespace trimwell::vcl
