/*
 * Exercises the reason dialog with real keys and clicks, each test using a ChangeReasons list
 * stored in a fresh temporary folder. One test checks that Return with an empty reason keeps the
 * dialog open and shows a problem text, and that picking a common reason fills the edit and is
 * accepted. Another keeps a typed reason and drops a listed one. The last cancels through the
 * prompter, once by Esc and once by close.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "base/ChangeReasons.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/ReasonDialog.h"

using namespace tubalyx;
using ui::ReasonDialog;

namespace {

class ReasonDialogTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // Declared after dir_ because members are built in declaration order, so the folder exists
  // before the file path is taken from it.
  ChangeReasons reasons_{dir_.filePath("ChangeReasons.txt")};
};

TEST_F(ReasonDialogTest, EnterWithoutAReasonIsRefusedAndAPickedReasonIsGiven) {
  ReasonDialog box("删除记录 张三", reasons_);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  auto* typed = box.findChild<QLineEdit*>("reasonEdit");
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_TRUE(box.isVisible());
  EXPECT_FALSE(box.findChild<QLabel*>("reasonProblem")->text().isEmpty());

  auto* common = box.findChild<QListWidget*>("commonReasons");
  // Clicks row 1 at the centre of its visible rectangle on the viewport, which is where the list's
  // mouse events arrive.
  const QRect second = common->visualItemRect(common->item(1));
  QTest::mouseClick(common->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(typed->text(), ChangeReasons::startingList().at(1));
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(box.reason(), ChangeReasons::startingList().at(1));
}

TEST_F(ReasonDialogTest, ATypedReasonCanBeKeptAndAChosenOneDropped) {
  ReasonDialog box("修改记录", reasons_);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::keyClicks(box.findChild<QLineEdit*>("reasonEdit"), "resampled");
  QTest::mouseClick(box.findChild<QPushButton*>("keepReason"), Qt::LeftButton);
  EXPECT_TRUE(reasons_.list().contains("resampled"));
  auto* common = box.findChild<QListWidget*>("commonReasons");
  common->setCurrentRow(0);
  const QString first = common->item(0)->text();
  QTest::mouseClick(box.findChild<QPushButton*>("dropReason"), Qt::LeftButton);
  EXPECT_FALSE(reasons_.list().contains(first));
  EXPECT_EQ(common->count(), reasons_.list().size());
}

// Esc and the title bar's close both cancel: the prompter then gives no reason, and the change
// it was asked for does not happen.
TEST_F(ReasonDialogTest, EscAndCloseCancelThroughThePrompter) {
  ui::MessageBoxPrompter prompter;
  for (const bool byEscape : {true, false}) {
    // askReason below shows the dialog modally and blocks, so the typing and closing are queued to
    // run once the dialog is the active modal widget.
    QTimer::singleShot(0, [byEscape] {
      auto* box = qobject_cast<ReasonDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QTest::keyClicks(box->findChild<QLineEdit*>("reasonEdit"), "retest");
      if (byEscape)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->close();
    });
    EXPECT_EQ(prompter.askReason("删除记录", reasons_), std::nullopt);
  }
}

}  // namespace
