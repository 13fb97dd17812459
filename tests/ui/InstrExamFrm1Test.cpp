#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "db/ResultsDatabase.h"
#include "db/TestHeadListTable.h"
#include "instrument/SerialLink.h"
#include "log/TextLog.h"
#include "ui/InstrExamFrm1.h"

using namespace tubalyx;

namespace {

class InstrExamFrm1Test : public ::testing::Test {
 protected:
  InstrExamFrm1Test() : database(folder.paths()), serial(state) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    folder.paths().createFolders();
    database.start();
    TestHeadRow previous;
    previous.head = {"2017-05-02_08:00:00", "李", "R7", "0.125", "EC7", "W7", "22", "37.0", "10", "405nm,Type: 1-2"};
    AppendTestHead(database.db(), previous);
    state.loginUser = "王";
    state.instrumentPort = 1;
    state.instrumentSerial = "RVD-32-0017";
    window = std::make_unique<ui::TInstrExamFrm1>(database.db(), folder.paths(), state, prompter, serial);
    window->show();
  }

  QString cell(int tube, int column) const {
    const QTableWidgetItem* item = window->planGrid()->item(tube - 1, column);
    return item ? item->text() : QString();
  }
  void chooseKind(int index) {
    QComboBox* kind = window->kindBox();
    kind->setFocus();
    while (kind->currentIndex() < index) QTest::keyClick(kind, Qt::Key_Down);
    while (kind->currentIndex() > index) QTest::keyClick(kind, Qt::Key_Up);
  }
  static void typeInto(QWidget* box, const QString& text) {
    if (auto* spin = qobject_cast<QSpinBox*>(box)) spin->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Right click on a plan row and choose the n-th command of the pop-up menu.
  void rowMenu(int tube, int command) {
    QTableWidget* grid = window->planGrid();
    const QRect cellRect = grid->visualRect(grid->model()->index(tube - 1, 1));
    QTimer::singleShot(50, [command] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu);
      for (int i = 0; i <= command; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, cellRect.center(), grid->viewport()->mapToGlobal(cellRect.center()));
    QApplication::sendEvent(grid->viewport(), &event);
  }

  TempDataFolder folder;
  ResultsDatabase database;
  RunState state;
  ScriptedPrompter prompter;
  SerialLink serial;
  std::unique_ptr<ui::TInstrExamFrm1> window;
};

}  // namespace

TEST_F(InstrExamFrm1Test, HeadStartsAsACopyOfThePreviousRun) {
  EXPECT_EQ(window->windowTitle(), "器械检查数据采集: COM1");
  const auto boxes = window->findChildren<QComboBox*>();
  QStringList texts;
  for (QComboBox* box : boxes)
    if (box->isEditable()) texts << box->currentText();
  EXPECT_EQ(texts, QStringList({"李", "R7", "EC7", "W7", "0.125", "22"}));
  EXPECT_FALSE(state.mainMayClose);
}

TEST_F(InstrExamFrm1Test, WizardFillsStandardsSamplesAndControlsFromTypedBoxes) {
  chooseKind(1);  // 标准品: the boxes empty on a change of kind
  typeInto(window->numericBox(0), "0.03125");
  typeInto(window->numericBox(1), "0.125");
  click(window->fillButton());
  EXPECT_EQ(cell(1, 1), "内毒素标准");
  EXPECT_EQ(cell(6, 4), "2");
  EXPECT_EQ(window->startTubeBox()->value(), 7);

  chooseKind(2);  // 样品
  typeInto(window->numericBox(2), "10");
  QTest::keyClicks(window->numericBox(3), "0a.5");  // the letter is refused
  EXPECT_TRUE(prompter.wasTold("只能输入数字"));
  EXPECT_EQ(window->numericBox(3)->text(), "0.5");
  click(window->fillButton());
  EXPECT_EQ(cell(7, 3), "10×");
  EXPECT_EQ(cell(9, 4), "0.5");
  EXPECT_EQ(window->startTubeBox()->value(), 11);

  // 葡聚糖 moves the time to 75 minutes and renames the fifth column.
  QTest::mouseClick(window->itemGroup()->button(2), Qt::LeftButton);
  EXPECT_EQ(window->detectionMinutes(), 75);
  EXPECT_EQ(window->planGrid()->horizontalHeaderItem(4)->text(), "标准葡聚糖ng/mL");

  typeInto(window->startTubeBox(), "200");
  chooseKind(0);
  click(window->fillButton());
  EXPECT_TRUE(prompter.wasTold("已达最大管数，不能再填写！"));
  EXPECT_EQ(window->startTubeBox()->value(), 128);
}

TEST_F(InstrExamFrm1Test, RowMenuAndCellEditsChangeThePlan) {
  chooseKind(1);
  click(window->fillButton());  // 1, 1, 1 with two parallels on tubes 1-6
  rowMenu(2, 2);                // 下移一行 on tube 2
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(cell(3, 1), "内毒素标准");
  rowMenu(1, 0);  // 删除一行
  EXPECT_EQ(window->plan().row(1).name, "");
  QTableWidget* grid = window->planGrid();
  const QRect lotCell = grid->visualRect(grid->model()->index(4, 2));  // tube 5, lot
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, lotCell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, lotCell.center());
  auto* editor = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, "LOT#9");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits after the key event
  EXPECT_EQ(window->plan().row(5).lot, "LOT9");  // a "#" cannot be stored
  rowMenu(5, 3);  // 全部重填
  EXPECT_EQ(window->plan().namedRows(), 0);
}

TEST_F(InstrExamFrm1Test, TemplatesSaveAndLoadThroughTheButtons) {
  chooseKind(1);
  click(window->fillButton());
  const QString path = folder.file("DataBaseFiles/plan.tmp");
  prompter.answerFiles({path});
  click(window->saveTemplateButton());
  ASSERT_TRUE(QFile::exists(path));
  rowMenu(1, 3);
  prompter.answerFiles({path});
  click(window->loadTemplateButton());
  EXPECT_EQ(cell(6, 1), "内毒素标准");
  EXPECT_EQ(window->startTubeBox()->value(), 7);
  click(window->loadTemplateButton());  // no file given: cancelled
  EXPECT_TRUE(prompter.wasTold("取消模板调用！"));
}
