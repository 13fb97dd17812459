// The verifier command an inspector runs on a data folder: exit status and the first broken row.
#include <gtest/gtest.h>

#include <QProcess>

#include "TempDataFolder.h"
#include "app/Startup.h"
#include "base/Prompter.h"
#include "db/AuditTrail.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

struct Verified {
  int exitCode;
  QString output;
};

Verified RunVerifier(const QStringList& arguments) {
  QProcess verifier;
  verifier.start(TUBALYX_AUDIT_PATH, arguments);
  verifier.waitForFinished(60000);
  return {verifier.exitCode(), QString::fromUtf8(verifier.readAllStandardOutput() + verifier.readAllStandardError())};
}

TEST(AuditVerifier, ExitsZeroOnlyWhenBothChainsHoldAndNamesTheFirstBrokenRow) {
  TempDataFolder folder;
  {
    ScriptedPrompter prompter;
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    ASSERT_TRUE(startup.ok);
    for (const char* value : {"86.0 pg/mL", "87.0 pg/mL"}) {
      Transaction transaction(startup.database->db());
      AppendAuditRows(startup.database->db(), {{QDateTime::currentDateTime(), "TEVO", "lab-pc", "修改记录",
                                                 "CliniExamList", "管1", "实测值", "85.2 pg/mL", value, "录入错误"}});
      transaction.commit();
      AddLogEntry("TEVO", "修改记录");
    }
  }
  ConfigureTextLogs("DataBaseFiles");
  const Verified sound = RunVerifier({"verify", folder.root()});
  EXPECT_EQ(sound.exitCode, 0) << sound.output.toStdString();
  EXPECT_TRUE(sound.output.contains("审计追踪: 2 行已核对")) << sound.output.toStdString();

  {
    Database results(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
    results.exec("DROP TRIGGER AuditTrail_NoUpdate");
    results.run("UPDATE AuditTrail SET NewValue = '8.7 pg/mL' WHERE Sequence = 2");
  }
  const Verified edited = RunVerifier({"verify", folder.root()});
  EXPECT_EQ(edited.exitCode, 1);
  EXPECT_TRUE(edited.output.contains("审计追踪第2行已被修改")) << edited.output.toStdString();

  EXPECT_EQ(RunVerifier({"verify", folder.file("no-such-folder")}).exitCode, 2);
  EXPECT_EQ(RunVerifier({"check"}).exitCode, 2);
}

}  // namespace
