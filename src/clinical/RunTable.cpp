/*
 * Reads a clinical raw-data file into fixed 24-field records and keys each one, so a stored result
 * row can find its record. load splits the lines into records in file order, computes each key and
 * rewrites the plain copy. It also remembers path, size and modification time, so an unchanged
 * file is not read again. field and recordKey take 1-based numbers; findRecord scans from the last
 * record back.
 */
#include "clinical/RunTable.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>

#include "base/NarrowText.h"
#include "clinical/RawDataFile.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// The fields that make up a record's key: the particulars (1 to 18) and the sequence number.
constexpr int kKeyFieldCount = 19;
// i from 0 to 17 maps to fields 1 to 18; i = 18 maps to field 24.
int KeyField(int i) { return i < 18 ? i + 1 : RecordField::Sequence; }

}  // namespace

const QStringList& RecordColumns() {
  static const QStringList columns = {
      "姓名",   "性别",     "年龄",     "病历号", "科别",   "住院号",   "床号",     "样品批号",
      "稀释倍数", "检测项目", "质控品效价", "送检日期", "样品品种", "送检医生", "试管编号", "有效期",
      "试剂批号", "检验员",   "平均时间", "实测值", "变异系数", "数据串1",  "数据串2",  "数据串3"};
  return columns;
}

bool RunTable::load(const QString& rawDataFile, const QString& plainCopy) {
  const QFileInfo info(rawDataFile);
  const Loaded now{rawDataFile, info.size(), info.lastModified()};
  // isFile keeps a vanished file from reusing the old table.
  if (info.isFile() && now == loaded_) return true;
  clear();
  bool exists = false;
  QString unreadable;
  const QStringList lines = RawDataFile::readLines(rawDataFile, &exists, &unreadable);
  if (!unreadable.isEmpty()) AppendErrorLine(unreadable);
  if (!exists) return false;
  // Rounded-up division: 50 lines give 3 records, the third with only two fields filled. The count
  // never exceeds 769.
  const int recordCount = std::min<int>(kRecords, (lines.size() + kFields - 1) / kFields);
  records_.resize(recordCount);
  for (int r = 0; r < recordCount; ++r)
    for (int f = 0; f < kFields && r * kFields + f < lines.size(); ++f) records_[r][f] = lines[r * kFields + f];
  keys_.resize(recordCount);
  // keys_ runs parallel to records_, one key per record read.
  for (int r = 0; r < recordCount; ++r) keys_[r] = recordKeyOf(QStringList(records_[r].begin(), records_[r].end()));
  if (lines.size() > kRecords * kFields)
    AppendErrorLine(QStringLiteral("原始数据文件超过%1条记录，其余未读入：").arg(kRecords) + rawDataFile);
  // A failed plain copy is only logged; load still returns true.
  if (!writePlainCopy(plainCopy)) AppendErrorLine(QStringLiteral("无法写入文件：") + plainCopy);
  // Set only at the end, so a missing file leaves loaded_ cleared and is looked at again on the
  // next load.
  loaded_ = now;
  return true;
}

QString RunTable::field(int r, int f) const {
  if (r < 1 || r > count() || f < 1 || f > kFields) return {};
  return records_[r - 1][f - 1];
}

QString RunTable::recordKey(int r) const { return r >= 1 && r <= count() ? keys_[r - 1] : QString(); }

int RunTable::findRecord(const QString& key) const {
  // Scanning from the end makes the last matching record win.
  for (int r = count(); r >= 1; --r)
    if (keys_[r - 1] == key) return r;
  return 0;
}

QString RunTable::rowKey(const CliniExamListRow& row) {
  QString key;
  // Joins the trimmed values of columns 0 to 17 and 数据串3. recordKeyOf joins untrimmed lines, so
  // the two keys match only when the record fields carry no surrounding blanks.
  for (int i = 0; i < kKeyFieldCount; ++i) key += row.value(RecordColumns()[KeyField(i) - 1]).trimmed();
  return key;
}

QString RunTable::recordKeyOf(const QStringList& lines) {
  QString key;
  for (int i = 0; i < kKeyFieldCount; ++i) key += lines.value(KeyField(i) - 1);
  return key;
}

bool RunTable::writePlainCopy(const QString& path) const {
  QStringList lines;
  lines.reserve(kRecords * kFields);
  // Loops over all 769 records; field returns empty text past count(), so the copy always has 769
  // × 24 = 18456 lines.
  for (int r = 1; r <= kRecords; ++r)
    for (int f = 1; f <= kFields; ++f) lines << field(r, f);
  if (!NarrowText::writeLines(path, lines)) return false;
  // It holds patient particulars in plain text.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

}  // namespace tubalyx
