#pragma once
// The tube plan of a product run: 128 rows saying what each well holds (name, lot,
// dilution/concentration, standard or spike concentration), filled group by group by the
// wizard of the acquisition window and edited row by row. The names decide how the analysis
// treats each tube, so every fill writes them in one fixed form.
#include <QString>
#include <QStringList>
#include <array>

#include "product/ProductItem.h"

namespace tubalyx {

inline constexpr int kPlanRows = 128;
// The longest cell the plan holds: above every text the fill writes (a standard word and a
// 20-character sample name, a general-format number) and what its columns can show.
inline constexpr int kPlanCellLength = 40;

struct TubeRow {
  QString name;           // 试管名称; empty: the well is not part of the run
  QString lot;            // 样品批号
  QString dilution;       // 稀释倍数/浓度
  QString concentration;  // standard or spike concentration
  bool isEmpty() const { return name.isEmpty() && lot.isEmpty() && dilution.isEmpty() && concentration.isEmpty(); }
  bool operator==(const TubeRow&) const = default;
};

enum class TubeKind { NegativeControl = 0, Standard = 1, Sample = 2, PositiveControl = 3 };

// "阴性对照(-)", "标准品", "样品", "阳性对照(+)" as the wizard offers them.
QString TubeKindText(TubeKind kind);

// The wizard's boxes as typed. Empty or non-numeric boxes take the fill-time substitutes.
struct FillRequest {
  TubeKind kind = TubeKind::NegativeControl;
  ProductItem item = ProductItem::Endotoxin;
  QString parallels = QStringLiteral("2");   // 平行管个数
  QString startTube = QStringLiteral("1");   // 开始管号
  QString standardLot;                       // 标准品批号
  QString firstConcentration;                // 首个浓度
  QString dilutionFactor;                    // 稀释倍数 between levels
  QString levels;                            // 浓度点数
  QString sampleName;                        // 样品名称/类别
  QString sampleLot;                         // 样品批号
  QString sampleDilution;                    // 稀释倍数/浓度
  QString unit = QStringLiteral("×");        // ×, mg/mL, g/mL, U/mL
  QString spike;                             // 加入标准品
  QString positiveConcentration;             // 加入标准品浓度
};

struct FillResult {
  bool refused = false;  // the start tube lay past the last well; nothing was written
  QString message;       // "已达最大管数，不能再填写！" when refused
  QString newStartTube;  // the start tube box afterwards
  QString logText;       // the operation-log entry of the fill (empty when refused)
};

inline const QString kPlanFullMessage = QStringLiteral("已达最大管数，不能再填写！");

class TubePlan {
 public:
  const TubeRow& row(int tube) const { return rows_[tube - 1]; }
  void setRow(int tube, const TubeRow& row);
  const std::array<TubeRow, kPlanRows>& rows() const { return rows_; }
  // Rows whose trimmed name is not empty.
  int namedRows() const;

  // Writes the group the request describes from its start tube on; rows past 128 are cut
  // off, but the new start tube counts them, so the next fill is refused.
  FillResult fill(const FillRequest& request);

  // The row operations of the plan's pop-up menu. A move overwrites the neighbour and empties
  // the row; the first row has no row above, the last none below: those moves do nothing.
  void deleteRow(int tube);
  void moveUp(int tube);
  void moveDown(int tube);
  void clearAll();

 private:
  void writeRows(int first, int count, const TubeRow& row);
  void moveTo(int from, int to);

  std::array<TubeRow, kPlanRows> rows_{};
};

// Values the wizard uses when a box is empty or not a number.
int ParallelsOrDefault(const QString& text, TubeKind kind);
int StartTubeOrDefault(const QString& text);
// 浓度点数: empty is one level, anything else not a number three, at most nine.
int LevelsOrDefault(const QString& text);

}  // namespace tubalyx
