#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "db/Sqlite.h"
#include "log/OperationLog.h"
#include "ui/CULog.h"

using namespace tubalyx;

// A log that fails to read once the program runs (damaged, or changed by another program) is
// said so in the viewer; no database error reaches the event loop.
TEST(CULogViewer, ALogThatCannotBeReadIsSaidSoInTheViewer) {
  TempDataFolder folder;
  OperationLog log(folder.paths().logDatabase());
  log.add("TEVO", "进入软件！");
  {
    ui::TCULog viewer(log);
    EXPECT_EQ(viewer.rowCount(), 1);
    EXPECT_TRUE(viewer.readError().isEmpty());
  }
  {
    Database other(folder.paths().logDatabase(), Database::Mode::ReadWrite, OperationLog::keyBytes());
    other.exec("DROP TABLE LogList");
  }
  ui::TCULog viewer(log);
  EXPECT_EQ(viewer.rowCount(), 0);
  EXPECT_TRUE(viewer.readError().contains("CULog.db")) << viewer.readError().toStdString();
}
