#pragma once
// The actions the audit trail names, one wording each, so that the trail window can filter by
// them and an inspector reads the same word for the same kind of change.
#include <QString>
#include <QStringList>

namespace tubalyx::audit {

// Clinical results
inline const QString kStoreResult = QStringLiteral("存储结果");
inline const QString kEditRecord = QStringLiteral("修改记录");
inline const QString kDeleteResult = QStringLiteral("删除结果");
inline const QString kRecalculate = QStringLiteral("重新计算");
inline const QString kArchive = QStringLiteral("归档");
// Product runs
inline const QString kStoreProductResult = QStringLiteral("存储产品结果");
inline const QString kExcludeTube = QStringLiteral("排除管");
inline const QString kRestoreTube = QStringLiteral("撤销排除");
inline const QString kDeleteRun = QStringLiteral("删除试验");
inline const QString kStoreVerdict = QStringLiteral("存储判定");
// What decides results
inline const QString kImportCurve = QStringLiteral("导入曲线");
inline const QString kDeleteCurve = QStringLiteral("删除曲线");
inline const QString kMergeCurves = QStringLiteral("合并曲线");
inline const QString kEncryptCurve = QStringLiteral("加密曲线");
inline const QString kStoreCurve = QStringLiteral("存储曲线");
inline const QString kCalibrationFactor = QStringLiteral("修改校准系数");
inline const QString kCriteriaSet = QStringLiteral("修改判定标准");
inline const QString kSiteSetting = QStringLiteral("修改系统设置");
// Quality control
inline const QString kQcPoint = QStringLiteral("质控点");
// The start-up check of the trail and the operation log
inline const QString kIntegrityBreak = QStringLiteral("完整性检查未通过");
// Users
inline const QString kAddUser = QStringLiteral("新增用户");
inline const QString kDeleteUser = QStringLiteral("删除用户");
inline const QString kUserRights = QStringLiteral("修改权限");
inline const QString kPasswordChange = QStringLiteral("修改密码");

inline QStringList AllActions() {
  return {kStoreResult,   kEditRecord,    kDeleteResult,  kRecalculate,  kArchive,          kStoreProductResult,
          kExcludeTube,   kRestoreTube,   kDeleteRun,     kStoreVerdict, kImportCurve,      kDeleteCurve,
          kMergeCurves,   kEncryptCurve,  kStoreCurve, kCalibrationFactor, kCriteriaSet, kSiteSetting,   kQcPoint,
          kAddUser,       kDeleteUser,    kUserRights,    kPasswordChange, kIntegrityBreak};
}

}  // namespace tubalyx::audit
