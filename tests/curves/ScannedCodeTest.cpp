/*
 * Tests feeding scanned code text to the curve import engine one tick at a time and checking the
 * returned action, the prompter's messages and the curve rows stored. The code is a list of fields
 * joined by '/'. scanTick answers Wait while the text may still grow, ClearBox when it rejects the
 * text, and Close once the code is handled. Every rejection must leave nothing stored, and a
 * stored lot must not be stored again.
 */
#include "CurveFixture.h"
#include "curves/ScannedCode.h"
#include "kinetics/Scramblers.h"

using namespace tubalyx;

namespace {

using Action = CurveImport::ScanAction;
// Expected whenever the text's length cannot be a whole code: too short with the end mark present,
// too long, or a double scan.
const QString kWrongLength = "导入失败,请确认输入法处于\"英文输入法\"状态,然后再次扫描!";

class ScannedCodeTest : public CurveFixture {
 protected:
  // The glucan demo code, which has the short length as asserted below; the cases build their
  // malformed codes from it.
  const QString code = DemoScanCode(GlucanLot());
};

// The same code with field `index` (from 0) replaced, keeping the length when the new text
// has the old one's length.
QString WithField(const QString& code, int index, const QString& text) {
  // The index must be below the field count.
  QStringList fields = code.split('/');
  fields[index] = text;
  // Joining with the same separator leaves every other field as it was, so the length changes only
  // by the difference in the replaced field's length.
  return fields.join('/');
}

// Each demo lot must encode to one of the two accepted lengths and be classified as complete.
TEST_F(ScannedCodeTest, DemoCodesHaveAValidLength) {
  for (const DemoLot& lot : {GlucanLot(), EndotoxinLot()}) {
    const QString text = DemoScanCode(lot);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.size() == kScanShortLength || text.size() == kScanLongLength);
    EXPECT_EQ(ClassifyScanText(text), ScanState::Complete);
  }
}

TEST_F(ScannedCodeTest, ACodeStoresFiveCurvesThatReadBackThroughTheCurveLookup) {
  // The lowercase form of the code is fed in, and the import still succeeds and closes the box.
  EXPECT_EQ(engine().scanTick(code.toLower()), Action::Close);
  EXPECT_EQ(prompter.texts(), QStringList({"导入成功,请重新启动软件!"}));
  expectLotReadsBack(GlucanLot());
  // One scan stores five curve rows for the lot.
  const QList<CliniExamStdRow> rows = stored();
  ASSERT_EQ(rows.size(), 5);
  for (const CliniExamStdRow& row : rows) {
    EXPECT_EQ(row.date, "2026-12-12");
    EXPECT_EQ(row.operatorName, "TEVO");
    EXPECT_EQ(row.item, kGlucanItem);
    EXPECT_EQ(row.kitLot, "BG26A0101");
    EXPECT_EQ(row.lot, EncodeLot("BG26A0101"));
    // The threshold is stored scrambled, while the correlation keeps its scanned text.
    EXPECT_TRUE(IsBlockScrambled(row.threshold));
    EXPECT_FALSE(IsBlockScrambled(row.correlation));  // stored as scanned
  }
  // Unscrambled, the fifth row's threshold reads back as the number 3600.
  EXPECT_EQ(BlockUnscramble(rows[4].threshold).toDouble(), 3600);
}

TEST_F(ScannedCodeTest, TheScanOfALongCodeIsNotTakenAtTheShortLength) {
  ASSERT_EQ(code.size(), kScanShortLength);
  const QString longCode = WithField(code, 0, code.split('/')[0] + "000000");  // same value
  ASSERT_EQ(longCode.size(), kScanLongLength);
  // A prefix at exactly the short length does not end with the end mark, so the engine waits
  // rather than taking it as a short code.
  EXPECT_EQ(engine().scanTick(longCode.left(kScanShortLength)), Action::Wait);
  EXPECT_EQ(engine().scanTick(longCode.left(100)), Action::Wait);
  EXPECT_EQ(engine().scanTick(longCode), Action::Close);
  EXPECT_EQ(stored().size(), 5);
}

TEST_F(ScannedCodeTest, MalformedCodesAreRejectedWithNothingStored) {
  const QString lotField = code.split('/')[35];
  const QString otherLot = EncodeLot("XX26A0101");  // same length, neither BG nor LPS
  ASSERT_EQ(otherLot.size(), lotField.size());
  struct Case {
    const char* what;
    QString text;
    Action action;
    QString message;  // empty: no message at all
  };
  // An empty message means no message is expected. "*" means one error whose text starts with the
  // content-error prefix, whatever detail follows.
  const QList<Case> cases = {
      {"one character short, end mark present", code.mid(1), Action::ClearBox, kWrongLength},
      {"typed through an input method, longer", code + "END/", Action::ClearBox, kWrongLength},
      {"scanned twice", code + code, Action::ClearBox, kWrongLength},
      {"longer than any code without end mark", QString(331, '1'), Action::ClearBox, kWrongLength},
      {"valid length, no end mark yet", code.left(code.size() - 4) + "1111", Action::Wait, {}},
      {"end mark not the last field", WithField(code, 35, lotField.left(lotField.size() - 4) + "END/").left(code.size()),
       Action::ClearBox, "*"},
      {"coefficient not a number", WithField(code, 1, code.split('/')[1].replace('3', 'X')), Action::ClearBox, "*"},
      {"threshold not a number", WithField(code, 4, code.split('/')[4].replace('.', ',')), Action::ClearBox, "*"},
      {"lot of no known item", WithField(code, 35, otherLot), Action::ClearBox, "*"},
      {"lot not hexadecimal", WithField(code, 35, QString(lotField.size(), 'Z')), Action::ClearBox, "*"},
      {"stray line end only", "\r\n", Action::Wait, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.clear();
    EXPECT_EQ(engine().scanTick(c.text), c.action);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(prompter.texts().isEmpty());
    } else if (c.message == "*") {
      ASSERT_EQ(prompter.asked().size(), 1);
      EXPECT_EQ(prompter.asked()[0].kind, "error");
      EXPECT_TRUE(prompter.asked()[0].text.startsWith("导入失败,二维码内容错误"));
    } else {
      EXPECT_EQ(prompter.texts(), QStringList({c.message}));
    }
    // Every rejected or waiting case leaves the stored rows at zero.
    EXPECT_EQ(stored().size(), 0);
  }
}

TEST_F(ScannedCodeTest, ALotAlreadyStoredIsNotStoredAgain) {
  ASSERT_EQ(engine().scanTick(code), Action::Close);
  prompter.clear();
  // A repeat scan still closes the box, but only to say the lot's curves already exist, and the
  // row count stays at five.
  EXPECT_EQ(engine().scanTick(code), Action::Close);
  EXPECT_EQ(prompter.texts(), QStringList({"本批号标准曲线已经存在,无需导入!"}));
  EXPECT_EQ(stored().size(), 5);
}

}  // namespace
