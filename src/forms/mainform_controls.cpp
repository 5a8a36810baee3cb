// The main window's controls and menus: made once, when the window is, and
// each bound to its handler in mainform.cpp.
#include "forms/mainform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/batch.h"
#include "forms/glyphs.h"
#include "vcl/forms.h"

namespace trimwell {

namespace {

// Shared by the strip and the status panel inside it, so the panel fills the strip exactly;
// changing one height alone would clip the panel or leave a gap.
constexpr int kStatusStripHeight = 19;
// A description and its patterns, parted by a bar. The inner stars widen the match: *.*htm* takes
// page.htm, page.html and page.shtml, but also page.htm.bak, while *.cfm takes that ending alone.
constexpr const char* kHtmlFilter =
    "HTML Files (*.*htm*;*.*asp*;*.*php*;*.cfm)|*.*htm*;*.*asp*;*.*php*;*.cfm";
constexpr const char* kListFilter = "Filename Lists (*.list)|*.list|All Files (*.*)|*.*";

}  // namespace

// Has to run before CreateKeys, which uses the list, the three buttons and Panel3 at once.
void TMain::CreateControls() {
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ListBox1 = new vcl::ListBox(client, 15);
  ListBox1->setFont(vcl::PixelFont({"Times New Roman"}, 13));
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The key is passed on by reference, so a change the handler makes to it reaches the list's
  // caller.
  ListBox1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    ListBox1KeyDown(ListBox1, key, shift);
  };
  ListBox1->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y) {
    ListBox1MouseMove(ListBox1, shift, x, y);
  };
  // PopupMenu3 is read when the request arrives, not here, so CreateMenus may create it later. The
  // signal comes only under the CustomContextMenu policy set above, and a scroll area gives its
  // position in viewport coordinates, hence the mapping through viewport().
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu3->popup(ListBox1->viewport()->mapToGlobal(at)); });
  column->addWidget(ListBox1, 1);

  OpenDialog1 = std::make_unique<vcl::FileDialog>(vcl::DialogKind::Open, kHtmlFilter, "", true);

  Panel3 = new vcl::Panel(client);
  // The buttons are placed by hand, with no layout: 2 pixels above, 22 of button and 2 below make
  // 26. The third ends at 60 + 80 = 140, and CreateKeys puts the Stop button at 145, so a wider
  // caption here needs both changed.
  Panel3->setFixedHeight(26);
  SpeedButton1 = new vcl::SpeedButton(Panel3);
  SpeedButton1->setGeometry(0, 2, 25, 22);
  SpeedButton1->setFont(vcl::PixelFont({"MS Sans Serif"}, 11, true));
  SpeedButton1->SetGlyph(PlusGlyph());
  SpeedButton2 = new vcl::SpeedButton(Panel3);
  SpeedButton2->setGeometry(30, 2, 25, 22);
  SpeedButton2->setFont(vcl::PixelFont({"MS Sans Serif"}, 11, true));
  SpeedButton2->SetGlyph(MinusGlyph());
  SpeedButton3 = new vcl::SpeedButton(Panel3);
  SpeedButton3->setGeometry(60, 2, 80, 22);
  SpeedButton3->setText("Compress All");
  column->addWidget(Panel3);

  Panel1 = new vcl::Panel(client);
  Panel1->setFixedHeight(kStatusStripHeight);
  auto* strip = new QHBoxLayout(Panel1);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  ProgressBar1 = new vcl::ProgressBar(Panel1);
  // The stretch gives the bar all the width that the fixed 70 pixels of Panel2 leave.
  strip->addWidget(ProgressBar1, 1);
  Panel2 = new vcl::Panel(Panel1);
  // A fixed size: a new status text then repaints the panel alone, where a
  // text that could change its size would lay out the whole window again.
  Panel2->setFixedSize(70, kStatusStripHeight);
  Panel2->setFont(vcl::PixelFont({"Times New Roman"}, 11));
  Panel2->SetCaption(kReadyStatus);
  strip->addWidget(Panel2);
  column->addWidget(Panel1);

  setCentralWidget(client);
  ListBox1->setFocus();

  // The button is captured by value because bind's parameters are gone by the time of a click; it
  // also becomes the handler's Sender.
  auto bind = [this](QAbstractButton* button, void (TMain::*handler)(QObject*)) {
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { vcl::Guarded([&] { (this->*handler)(button); }); });
  };
  bind(SpeedButton1, &TMain::SpeedButton1Click);
  bind(SpeedButton2, &TMain::SpeedButton2Click);
  bind(SpeedButton3, &TMain::SpeedButton3Click);
}

void TMain::CreateMenus() {
  auto bind = [this](QAction* action, void (TMain::*handler)(QObject*)) {
    // QAction::trigger() emits this signal too, so the shortcuts from CreateKeys reach the same
    // handlers as a menu click.
    connect(action, &QAction::triggered, this,
            [this, action, handler] { vcl::Guarded([&] { (this->*handler)(action); }); });
  };

  MainMenu1 = menuBar();
  Help1 = MainMenu1->addMenu("Help");
  VersionHistory1 = Help1->addAction("Version History");
  About1 = Help1->addAction("About...");
  bind(VersionHistory1, &TMain::VersionHistory1Click);
  bind(About1, &TMain::About1Click);

  PopupMenu1 = new QMenu(this);
  Files1 = PopupMenu1->addAction("Add File(s)...");
  Directory1 = PopupMenu1->addAction("Add Directory...");
  bind(Files1, &TMain::Files1Click);
  bind(Directory1, &TMain::Directory1Click);

  // "Del" is only shown: the Delete key reaches the command through the list.
  PopupMenu2 = new QMenu(this);
  Deleteselected1 = PopupMenu2->addAction("Delete Selected...\tDel");
  Deleteall1 = PopupMenu2->addAction("Delete All...");
  bind(Deleteselected1, &TMain::Deleteselected1Click);
  bind(Deleteall1, &TMain::Deleteall1Click);

  PopupMenu3 = new QMenu(this);
  Loadfilelist1 = PopupMenu3->addAction("Load filename list...");
  Savefilelistas1 = PopupMenu3->addAction("Save filename list as...");
  bind(Loadfilelist1, &TMain::Loadfilelist1Click);
  bind(Savefilelistas1, &TMain::Savefilelistas1Click);
  // Appends to PopupMenu3, so the menu must exist by now; called last, it puts its separator,
  // options and run details below the two list commands.
  CreateRunChoices();

  OpenDialog2 = std::make_unique<vcl::FileDialog>(vcl::DialogKind::Open, kListFilter);
  SaveDialog1 = std::make_unique<vcl::FileDialog>(vcl::DialogKind::Save, kListFilter, "list");
}

}  // namespace trimwell
