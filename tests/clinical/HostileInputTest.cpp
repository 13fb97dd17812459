// Text as a hostile user or a careless paste would type it, through the tube table into the
// stored row and the raw-data file, and back through the program's own reader.
#include <gtest/gtest.h>

#include <functional>

#include "QtPrinters.h"
#include "StoreParts.h"
#include "base/Clock.h"
#include "clinical/ClinicalRun.h"
#include "clinical/ReagentLots.h"
#include "clinical/TubeTable.h"
#include "kinetics/Dilution.h"

using namespace tubalyx;

namespace {

// One sample filled through the tube table and stored, with everything it needs.
struct FilledRun : StoreParts {
  // Base StoreParts is built first, so its prompter and store already exist here. The constructor
  // leaves the form complete and valid: one endotoxin curve for lot LPS170501 with threshold "90",
  // 32 wells, plasma as the kind, and every required patient field. Each test then spoils just one
  // field.
  FilledRun() : table(prompter, TubeTableHooks{}), run(table, store, clock, prompter, "TEVO") {
    CliniExamStdRow curve;
    curve.lot = curve.kitLot = "LPS170501";
    curve.item = kEndotoxinItem;
    curve.threshold = "90";
    form.setWellCount(32);
    form.loadCurves({curve});
    form.chooseItem(kEndotoxinItem, "血浆");
    form.fields.testDate = "2017-05-12";
    form.fields.operatorName = "王";
    form.fields.name = "张三";
    form.fields.receiveDate = QDate(2017, 5, 12);
    form.fields.receiveTime = QTime(8, 30);
  }

  // The store is reached only when the table accepts the form, so a refusal leaves both the
  // database and the raw-data file untouched. QList::value(0) yields a default sample if the run
  // holds none.
  bool fillAndStore() {
    if (!table.fillSingle(form)) return false;
    store.store(run.samples().value(0));
    return true;
  }
  QStringList record() const { return RawDataFile::readLines(monthFile()); }
  // value(0) gives an empty row when nothing was stored, so a failed store shows up as mismatched
  // columns rather than a crash.
  CliniExamListRow row() { return LoadCliniExamList(database.db()).value(0); }

  // Members are initialised in declaration order. The table must come before the run, because the
  // run is built over it. The fixed clock gives every run the same test time.
  ManualClock clock{QDateTime(QDate(2017, 5, 12), QTime(8, 30, 15))};
  SetupForm form;
  TubeTable table;
  ClinicalRun run;
};

// A single table drives all fields. The pointer-to-member lets the loop write whichever
// SampleFields string a case names, without a branch per field.
struct HostileCase {
  const char* what;
  QString SampleFields::*field;
  const char* column;  // CliniExamList column
  int recordLine;      // line of the raw-data record (from 0), -1 when the record lacks it
  QString typed;
  QString stored;      // empty: refused
  QStringList told;    // parts of the refusal message
};

TEST(HostileInput, EveryFieldIsRefusedAtInputOrStoredAlikeInTheRowAndTheFile) {
  // This is far longer than any field allows. The refusal must name the column and contain "14".
  const QString longText(10000, QChar('1'));
  const std::vector<HostileCase> cases = {
      {"control character pasted into the name", &SampleFields::name, "姓名", 0, "张\x19三", "", {"姓名", "U+0019"}},
      {"line break in the name", &SampleFields::name, "姓名", 0, "张三\r\n李四", "", {"姓名", "U+000D"}},
      {"line separator in the diagnosis", &SampleFields::diagnosis, "诊断", -1, QString("阴性") + QChar(0x2028) + "x",
       "", {"诊断", "U+2028"}},
      {"tab in the department", &SampleFields::department, "科别", 4, "内\t科", "", {"科别", "U+0009"}},
      {"character outside GBK", &SampleFields::name, "姓名", 0, QString("张三") + QString::fromUtf8("😀"), "",
       {"姓名", "😀", "U+1F600"}},
      {"Arabic letter outside GBK", &SampleFields::doctor, "送检医生", 13, QString::fromUtf8("李ق"), "",
       {"送检医师", "U+0642"}},
      {"10 000 characters", &SampleFields::caseNumber, "病历号", 3, longText, "", {"病历号", "14"}},
      {"right-to-left override", &SampleFields::name, "姓名", 0, QString("张") + QChar(0x202E) + "三", "张三", {}},
      {"zero-width space", &SampleFields::name, "姓名", 0, QString("张") + QChar(0x200B) + "三", "张三", {}},
      {"byte-order mark and isolates", &SampleFields::bed, "床号", 6,
       QString(QChar(0xFEFF)) + QChar(0x2066) + "12" + QChar(0x2069), "12", {}},
      {"quotes and percent", &SampleFields::name, "姓名", 0, "O'Neil \"%_\" 5%", "O'Neil \"%_\" 5%", {}},
      {"statement text", &SampleFields::doctor, "送检医生", 13, "'; DROP--", "'; DROP--", {}},
  };
  // A fresh FilledRun for each case keeps prompts, tube slots and stored rows from one case out of
  // the next.
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    FilledRun run;
    run.form.fields.*c.field = c.typed;
    const bool stored = run.fillAndStore();
    // Refused path: exactly one prompt, naming the column and the offending code point (for
    // example "U+0019" for the pasted control character), and tube 1 still empty.
    if (c.stored.isEmpty()) {
      EXPECT_FALSE(stored);
      ASSERT_EQ(run.prompter.asked().size(), 1);
      for (const QString& part : c.told) EXPECT_TRUE(run.prompter.asked()[0].text.contains(part)) << part.toStdString();
      EXPECT_TRUE(run.table.isEmpty(1));
      continue;
    }
    // Accepted path: invisible or direction characters are dropped, so "张", U+200B, "三" is stored
    // as "张三" alike in the row and in its record line. Quotes and statement text pass through
    // unchanged.
    ASSERT_TRUE(stored);
    EXPECT_EQ(run.row().value(c.column), c.stored);
    const QStringList record = run.record();
    // A line break or separator that slipped through would add lines. The record must stay at 24
    // lines with the sequence number "2" last.
    ASSERT_EQ(record.size(), 24);
    if (c.recordLine >= 0) {
      EXPECT_EQ(record[c.recordLine], c.stored);
    }
    EXPECT_EQ(record[23], "2");  // the record still ends where it should
  }
}

// The prefix "P" followed by U+0019, with 1 and 2 as the batch numbers, goes through the same
// character check as a sample field. fillBatch refuses it with a single prompt, and no tube is
// filled.
TEST(HostileInput, BatchPrefixIsCheckedLikeAField) {
  FilledRun run;
  run.form.batch = {QString("P") + QChar(0x19), 1, 2};
  EXPECT_FALSE(run.table.fillBatch(run.form));
  ASSERT_EQ(run.prompter.asked().size(), 1);
  EXPECT_TRUE(run.prompter.asked()[0].text.contains("U+0019"));
  EXPECT_TRUE(run.table.isEmpty(1));
}

// Every result and bound is multiplied by the dilution: only whole numbers 1 … 100 000 pass.
TEST(Dilution, OnlyWholeNumbersFromOneToOneHundredThousand) {
  // Text is trimmed and read as a number before the whole-number check. So " 10 " gives 10, "10.0"
  // gives 10 and "1e5" gives 100000. "0.5", "1.5", "inf", "nan" and "1e308" give nothing.
  const std::vector<std::pair<QString, std::optional<int>>> cases = {
      {"10", 10},          {" 10 ", 10},         {"10.0", 10},      {"1", 1},
      {"100000", 100000},  {"100001", {}},       {"0", {}},         {"-10", {}},
      {"1e308", {}},       {"1.5", {}},          {"abc", {}},       {"", {}},
      {"inf", {}},         {"nan", {}},          {"0.5", {}},       {"1e5", 100000},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ParseDilution(text), expected);
  }
}

TEST(Dilution, ARefusedDilutionIsNeverFilledNorJudged) {
  for (const QString& typed : {QString("1e308"), QString("-10"), QString("0")}) {
    SCOPED_TRACE(typed.toStdString());
    FilledRun run;
    run.form.fields.dilution = typed;
    EXPECT_FALSE(run.fillAndStore());
    // The only prompt shown is DilutionMessage for the typed text, so the refusal happens before
    // any other check prompts.
    EXPECT_EQ(run.prompter.texts(), QStringList{DilutionMessage(typed)});
    // Read back from elsewhere (an old row, a raw-data file): no false "<50 pg/mL".
    const SampleResult judged = run.evaluation.evaluate({typed, kGlucanItem, "血浆", "BG171201", 1, {}});
    EXPECT_EQ(judged.measured, kBadDilutionResult);
  }
}

}  // namespace
