// A shown main window whose message boxes and file dialogs are answered by the
// test, and a temporary folder mapped to drive T: for the files it works on.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/mainform.h"
#include "temp_dir.h"
#include "vcl/file_dialog.h"
#include "vcl/message_box.h"

namespace trimwell::test {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetBoxAnswerer([this](const vcl::BoxRequest& request) {
      boxes.push_back(request);
      if (request.buttons == vcl::BoxButtons::Ok) return vcl::BoxResult::Ok;
      if (answers.empty()) return vcl::BoxResult::Yes;
      vcl::BoxResult answer = answers.front();
      answers.pop_front();
      return answer;
    });
    vcl::SetDialogAnswerer([this](const vcl::DialogRequest& request) {
      dialogs.push_back(request);
      std::optional<std::vector<std::string>> choice;  // Cancel when none is queued
      if (!choices.empty()) {
        choice = choices.front();
        choices.pop_front();
      }
      return choice;
    });
    form = std::make_unique<TMain>();
    form->show();
    QApplication::processEvents();
  }

  void TearDown() override {
    form.reset();
    vcl::SetBoxAnswerer(nullptr);
    vcl::SetDialogAnswerer(nullptr);
  }

  std::vector<std::string> Entries() const { return form->ListBox1->Items(); }

  // The list's entries and whether the placeholder state's buttons show:
  // SpeedButton2 and SpeedButton3 are enabled exactly when it does not.
  void ExpectList(const std::vector<std::string>& entries, bool placeholderState) {
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(form->PlaceholderShown(), placeholderState);
    EXPECT_EQ(form->SpeedButton2->isEnabled(), !placeholderState);
    EXPECT_EQ(form->SpeedButton3->isEnabled(), !placeholderState);
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
  }

  // A host path as a file manager writes it in a drop: a file URL with
  // every byte that is not a plain character as "%XX" ("caf\xE9" is "caf%E9").
  static QByteArray FileUrl(const std::string& hostPath) {
    return "file://" + QByteArray::fromStdString(hostPath).toPercentEncoding("/");
  }

  // Drops host files on the window as a file manager would: a URI list.
  void Drop(const std::vector<std::string>& hostPaths) {
    QMimeData data;
    QByteArray uris;
    for (const std::string& p : hostPaths) uris += FileUrl(p) + "\r\n";
    data.setData("text/uri-list", uris);
    QPoint at(20, 30);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
  }

  // Adds T:\name for each name.
  void Add(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(drive.Win(n));
    form->AddFilePaths(paths);
  }

  TempDrive drive;
  std::unique_ptr<TMain> form;
  std::vector<vcl::BoxRequest> boxes;
  std::deque<vcl::BoxResult> answers;  // for Yes/No boxes; Yes when none is queued
  std::vector<vcl::DialogRequest> dialogs;
  std::deque<std::optional<std::vector<std::string>>> choices;
};

}  // namespace trimwell::test
