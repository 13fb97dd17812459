// The product acquisition window driven as a user drives it: key clicks, mouse clicks on its
// buttons, menus and lists, close events, against the simulated reader with the product
// scenario at a small time scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ClinicalWindowSetup.h"
#include "QtPrinters.h"
#include "ScreenFit.h"
#include "base/Prompter.h"
#include "db/TestHeadListTable.h"
#include "ui/InstrExamFrm1.h"
#include "ui/Ttest.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;  // a 10 s tick takes 200 ms

QString ProductScenario(bool wavelengthSetting = true) {
  QFile file(QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/product.ini"));
  file.open(QIODevice::ReadOnly);
  QString text = QString::fromUtf8(file.readAll());
  if (!wavelengthSetting) text.replace("wavelengthSetting=1", "wavelengthSetting=0");
  return text;
}

class InstrExamFrm1Test : public ClinicalWindowSetup, public ::testing::Test {
 protected:
  explicit InstrExamFrm1Test(bool wavelengthSetting = true) : InstrExamFrm1Test(ProductScenario(wavelengthSetting)) {}
  explicit InstrExamFrm1Test(const QString& scenario) : ClinicalWindowSetup(scenario, kScale, "RVD-1702-0318") {
    TestHeadRow previous;
    previous.head = {"2017-05-02_08:00:00", "李", "R7", "0.125", "EC7", "W7", "22", "37.0", "10", "405nm,Type: 1-2"};
    AppendTestHead(database.db(), previous);
    window = std::make_unique<ui::TInstrExamFrm1>(database.db(), folder.paths(), state, scripted, serial);
    window->show();
  }
  ~InstrExamFrm1Test() override { window.reset(); }

  QString cell(int tube, int column) const {
    const QTableWidgetItem* item = window->planGrid()->item(tube - 1, column);
    return item ? item->text() : QString();
  }
  void chooseKind(int index) { choose(window->kindBox(), index); }
  // Arrow keys on a drop-down, as a user picks an entry.
  static void choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
  }
  static void typeInto(QWidget* box, const QString& text) {
    if (auto* spin = qobject_cast<QSpinBox*>(box)) spin->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }
  void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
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
  void doubleClickResult(int tube) {
    QTableWidget* list = window->resultsList();
    const QRect rect = list->visualRect(list->model()->index(tube - 1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  bool waitFor(const std::function<bool()>& done, int instrumentMs) {
    return RunEventsUntil(done, scaledMs(instrumentMs) + 2000);
  }
  bool startAllowed() { return waitFor([&] { return window->startButton()->isEnabled(); }, 30000); }
  bool sendClose() {
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    return event.isAccepted();
  }
  QTabBar* tabBar() { return window->findChild<QTabWidget*>()->tabBar(); }

  ScriptedPrompter scripted;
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
  const QStringList panels = window->statusPanels();
  ASSERT_EQ(panels.size(), 6);
  EXPECT_EQ(panels.mid(0, 4), QStringList({"", "编号：", "1702-0318", "版本："}));
  EXPECT_FALSE(panels[4].isEmpty());
  EXPECT_TRUE(QDateTime::fromString(panels[5], "yyyy-MM-dd HH:mm:ss").isValid());
  // The blank spot of the fill panel switches the raw-reply log on and off.
  QTest::mouseDClick(window->rawReplySwitch(), Qt::LeftButton);
  EXPECT_TRUE(state.rawReplyLogging);
  QTest::mouseDClick(window->rawReplySwitch(), Qt::LeftButton);
  EXPECT_FALSE(state.rawReplyLogging);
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
  EXPECT_TRUE(scripted.wasTold("只能输入数字"));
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
  EXPECT_TRUE(scripted.wasTold("已达最大管数，不能再填写！"));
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

// The header row stands before tube 1; a levels box left empty means a single level.
TEST_F(InstrExamFrm1Test, HeaderPressStartsAtTubeOneAndAnEmptyLevelsBoxIsOneLevel) {
  QApplication::setActiveWindow(window.get());
  chooseKind(1);
  click(window->fillButton());  // three levels, two parallels: tubes 1-6
  ASSERT_EQ(window->startTubeBox()->value(), 7);
  QHeaderView* header = window->planGrid()->horizontalHeader();
  const QPoint nameHeading(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeading);
  EXPECT_EQ(window->startTubeBox()->value(), 1);

  rowMenu(1, 3);  // 全部重填
  QSpinBox* levels = window->levelsBox();
  QTest::mouseClick(levels, Qt::LeftButton, {}, QPoint(8, levels->height() / 2));
  typeInto(levels, "");
  click(window->fillButton());  // the box is left empty
  EXPECT_EQ(window->levelsBox()->value(), 1);
  EXPECT_EQ(window->plan().namedRows(), 2);
  EXPECT_EQ(window->startTubeBox()->value(), 3);
}

TEST_F(InstrExamFrm1Test, FitsTheScreenOnEveryPage) {
  const char* kinds[] = {"阴性对照(-)", "标准品", "样品", "阳性对照(+)"};
  for (int kind = 0; kind < 4; ++kind) {
    chooseKind(kind);
    ExpectFitsTheScreen(window.get(), kinds[kind]);
  }
  QTest::mouseClick(tabBar(), Qt::LeftButton, {}, tabBar()->tabRect(1).center());
  ExpectFitsTheScreen(window.get(), "动态曲线");
}

TEST_F(InstrExamFrm1Test, TemplatesSaveAndLoadThroughTheButtons) {
  chooseKind(1);
  click(window->fillButton());
  const QString path = folder.file("DataBaseFiles/plan.tmp");
  scripted.answerFiles({path});
  click(window->saveTemplateButton());
  ASSERT_TRUE(QFile::exists(path));
  rowMenu(1, 3);
  scripted.answerFiles({path});
  click(window->loadTemplateButton());
  EXPECT_EQ(cell(6, 1), "内毒素标准");
  EXPECT_EQ(window->startTubeBox()->value(), 7);
  click(window->loadTemplateButton());  // no file given: cancelled
  EXPECT_TRUE(scripted.wasTold("取消模板调用！"));
}

// An operator "QA#2" once shifted every later field of the run's raw-data file: the "#" key is
// refused in a head box with the message naming the field, and a head that holds one anyway
// (pasted) does not start the run.
TEST_F(InstrExamFrm1Test, HeadBoxesRefuseTheRecordSeparator) {
  ASSERT_TRUE(sim.started());
  QComboBox* operatorBox = nullptr;
  for (QComboBox* box : window->findChildren<QComboBox*>())
    if (box->isEditable() && !operatorBox) operatorBox = box;
  ASSERT_TRUE(operatorBox);
  QLineEdit* editor = operatorBox->lineEdit();
  operatorBox->setFocus();
  editor->selectAll();
  QTest::keyClick(operatorBox, Qt::Key_Delete);
  QTest::keyClicks(operatorBox, "QA#2");
  EXPECT_EQ(operatorBox->currentText(), "QA2");
  ASSERT_EQ(scripted.asked().size(), 1);
  EXPECT_EQ(scripted.asked()[0].kind, "error");
  EXPECT_TRUE(scripted.asked()[0].text.startsWith("“检验师”中的字符“#”")) << scripted.asked()[0].text.toStdString();

  editor->selectAll();
  editor->insert("QA#2");  // as a paste puts it there, past the keys
  ASSERT_TRUE(startAllowed());
  scripted.clear();
  click(window->startButton());
  EXPECT_FALSE(window->session().running());
  ASSERT_EQ(scripted.asked().size(), 1);
  EXPECT_TRUE(scripted.asked()[0].text.startsWith("“检验师”中的字符“#”"));
  EXPECT_FALSE(logTexts().contains("点击开始按钮!"));
}

TEST_F(InstrExamFrm1Test, RunKeepsItsWindowPagesItsCurvesAndIsStoredWhenStopped) {
  ASSERT_TRUE(sim.started());
  chooseKind(1);
  click(window->fillButton());  // standards on tubes 1-6
  ASSERT_TRUE(startAllowed());
  click(window->startButton());
  EXPECT_TRUE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->startButton()->isEnabled());
  EXPECT_FALSE(window->selfTestButton()->isEnabled());
  EXPECT_FALSE(window->changeWavelengthButton()->isEnabled());
  ASSERT_TRUE(waitFor([&] { return window->run().completedPolls() >= 2; }, 60000));

  // During the run neither Esc, nor a close event, nor "返   回" ends it.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(sendClose());
  QTest::mouseClick(tabBar(), Qt::LeftButton, {}, tabBar()->tabRect(2).center());
  EXPECT_EQ(tabBar()->currentIndex(), 0);
  EXPECT_FALSE(scripted.wasTold("是否返回？"));

  // "指定显示" hides every curve; a double click shows one, 下一条 / 上一条 step from it.
  window->findChild<QTabWidget*>()->setCurrentIndex(1);
  EXPECT_FALSE(window->previousButton()->isEnabled());
  choose(window->curveChoiceBox(), 2);
  EXPECT_FALSE(window->curveChoice().shown(1));
  EXPECT_EQ(window->resultsList()->toolTip(), "双击显示指定曲线!");
  doubleClickResult(9);  // no tube there: nothing chosen
  EXPECT_FALSE(window->previousButton()->isEnabled());
  doubleClickResult(3);
  EXPECT_TRUE(window->curveChoice().shown(3));
  ASSERT_TRUE(window->nextButton()->isEnabled());
  click(window->nextButton());
  EXPECT_TRUE(window->curveChoice().shown(4));
  click(window->previousButton());
  click(window->previousButton());
  EXPECT_EQ(window->curveChoice().current(), 2);
  EXPECT_FALSE(window->curveChoice().shown(5));
  EXPECT_EQ(window->resultsList()->item(0, 1)->text(), "内毒素标准");

  // "停  止" answered No goes on; Yes stores the run.
  scripted.answerQuestions({false});
  click(window->stopButton());
  EXPECT_TRUE(window->session().running());
  scripted.answerQuestions({true});
  click(window->stopButton());
  EXPECT_FALSE(window->session().running());
  EXPECT_EQ(scripted.texts().count("真的要停止数据采集吗? "), 2);
  const auto row = LastTestHead(database.db());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->head[9], "405nm,Type: 1702-0318");
  EXPECT_TRUE(QFile::exists(folder.paths().fromStoredPath(row->dataFilePath)));
  EXPECT_EQ(window->detectionMinutes(), 75);
  const QStringList logged = logTexts();
  for (const char* text : {"点击开始按钮!", "点击指定显示.", "点击停止按钮!", "数据采集停止!"})
    EXPECT_TRUE(logged.contains(QString::fromUtf8(text))) << text;

  // The instrument is watched again: a second run may start, and the window may close.
  EXPECT_TRUE(startAllowed());
  EXPECT_TRUE(sendClose());
  EXPECT_TRUE(state.mainMayClose);
}

TEST_F(InstrExamFrm1Test, SelfTestTakesTheInstrumentAndHandsItBack) {
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(startAllowed());
  QString model;
  bool endable = false;
  QTimer::singleShot(100, [&] {
    auto* selfTest = qobject_cast<ui::Ttest*>(QApplication::activeModalWidget());
    ASSERT_TRUE(selfTest);
    model = selfTest->modelBox()->text();
    endable = selfTest->endButton()->isEnabled();
    QTest::mouseClick(selfTest->endButton(), Qt::LeftButton);
  });
  click(window->selfTestButton());  // modal until 结束自检
  EXPECT_EQ(model, "1702-0318");
  EXPECT_TRUE(endable);
  EXPECT_TRUE(logTexts().contains("点击仪器自检按钮!"));
  EXPECT_TRUE(startAllowed());  // the temperature watch runs again
}

class WavelengthTest : public InstrExamFrm1Test, public ::testing::WithParamInterface<bool> {
 protected:
  WavelengthTest() : InstrExamFrm1Test(GetParam()) {}
};

// An instrument with the setting takes 660 nm; one without says so, falls back to 405 nm and
// the change is not offered again. Either way the temperature watch comes back.
TEST_P(WavelengthTest, ChangeGoesThroughTheInstrumentsSettingMode) {
  const bool supported = GetParam();
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(startAllowed());
  click(window->wavelengthGroup()->button(660));
  click(window->changeWavelengthButton());
  EXPECT_FALSE(window->startButton()->isEnabled());
  EXPECT_FALSE(window->selfTestButton()->isEnabled());
  EXPECT_FALSE(window->changeWavelengthButton()->isEnabled());
  const QString told = supported ? "波长改变完成!" : "不能改变波长!";
  ASSERT_TRUE(waitFor([&] { return scripted.wasTold(told); }, 20000));
  EXPECT_EQ(window->wavelengthGroup()->checkedId(), supported ? 660 : 405);
  EXPECT_TRUE(startAllowed());
  EXPECT_EQ(window->changeWavelengthButton()->isEnabled(), supported);
  EXPECT_TRUE(window->selfTestButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Instruments, WavelengthTest, ::testing::Bool());

// The product scenario with an incubator at 38.5 °C and a misted first standard.
class WarningWindowTest : public InstrExamFrm1Test {
 protected:
  WarningWindowTest()
      : InstrExamFrm1Test(ProductScenario()
                              .replace("points=0:36.4 20:37.0", "points=0:38.5")
                              .replace("[well.1]\n", "[well.1]\ndrift=0.02\n")) {}
};

// While the run goes on the window shows each warning at its tube's row of the results list
// and in red in its status bar; the run goes on and each warning is logged once.
TEST_F(WarningWindowTest, WarningsShowAtTheirRowAndInTheStatusBar) {
  ASSERT_TRUE(sim.started());
  chooseKind(1);
  click(window->fillButton());  // standards on tubes 1-6
  ASSERT_TRUE(startAllowed());
  click(window->startButton());
  const auto* status = window->findChild<QLabel*>("预警");
  ASSERT_TRUE(status);
  const auto shownAt = [&](int tube) {
    const QTableWidgetItem* item = window->resultsList()->item(tube - 1, 5);
    return item ? item->text() : QString();
  };
  const auto temperatureTold = [&] {
    for (const EarlyWarning& w : window->run().warnings().all())
      if (w.kind == WarningKind::Temperature) return true;
    return false;
  };
  ASSERT_TRUE(waitFor([&] { return shownAt(1).contains("曲线异常") && temperatureTold(); }, 900000))
      << shownAt(1).toStdString() << " / " << status->text().toStdString();
  EXPECT_TRUE(status->text().startsWith("预警 ")) << status->text().toStdString();
  EXPECT_EQ(window->resultsList()->horizontalHeaderItem(5)->text(), "预警");
  EXPECT_FALSE(shownAt(2).contains("曲线异常"));
  const int polls = window->run().completedPolls();
  ASSERT_TRUE(waitFor([&] { return window->run().completedPolls() >= polls + 5; }, 60000)) << "the run goes on";
  scripted.answerQuestions({true});
  click(window->stopButton());
  const QStringList warned = logTexts().filter("预警：");
  EXPECT_EQ(warned.filter("曲线异常：第1管").size(), 1) << warned.join('\n').toStdString();
  EXPECT_EQ(warned.filter("温度超出37±1℃：38.5℃").size(), 1);
}

// Pictures for the README: the tube plan laid out by the wizard, and the live curves 40 minutes
// into the simulator's product run. Runs only when TUBALYX_SCREENSHOT_DIR names their folder.
TEST_F(InstrExamFrm1Test, ScreenshotsOfTheWizardAndAMidRun) {
  const QString out = qEnvironmentVariable("TUBALYX_SCREENSHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "TUBALYX_SCREENSHOT_DIR not set";
  ASSERT_TRUE(sim.started());
  QFile::copy(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/LAL2610_EC2610.std",
              folder.paths().standardFolder() + "/LAL2610_EC2610.std");
  QStringList head = {"王", "LAL2610", "EC2610", "W2610", "0.125", "22"};
  for (QComboBox* box : window->findChildren<QComboBox*>())
    if (box->isEditable() && !head.isEmpty()) box->setEditText(head.takeFirst());
  // The scenario's plan: standards, two samples with spiked twins, positive and negative controls.
  chooseKind(1);
  typeInto(window->numericBox(0), "0.03125");
  typeInto(window->numericBox(1), "0.125");
  click(window->fillButton());
  for (const auto& [name, dilution] : {std::pair{"注射液A", "10"}, std::pair{"注射液B", "4"}}) {
    chooseKind(2);
    window->sampleNameBox()->setText(QString::fromUtf8(name));  // no key events for Chinese text
    typeInto(window->numericBox(2), dilution);
    typeInto(window->numericBox(3), "0.5");
    click(window->fillButton());
  }
  chooseKind(3);
  typeInto(window->numericBox(4), "0.5");
  click(window->fillButton());
  chooseKind(0);
  click(window->fillButton());
  chooseKind(2);
  ASSERT_TRUE(startAllowed());
  window->resize(1340, 680);
  EXPECT_TRUE(window->grab().save(out + "/product-plan-wizard.png"));

  click(window->startButton());
  ASSERT_TRUE(waitFor([&] { return window->run().completedPolls() >= 240; }, 2600000));
  window->findChild<QTabWidget*>()->setCurrentIndex(1);
  EXPECT_TRUE(window->grab().save(out + "/product-run-curves.png"));
  scripted.answerQuestions({true});
  click(window->stopButton());
}
