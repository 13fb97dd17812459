/*
 * Checks how ReadCommandLine sorts arguments: the program's own options answer with version or
 * help text, Qt options such as -platform fall through to starting the program, and an unknown
 * option is refused with its name.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Version.h"

namespace tubalyx {
namespace {

using Action = CommandLineRequest::Action;

TEST(CommandLine, OwnOptionsAnswerAndQtOptionsStartTheProgram) {
  struct Case {
    QStringList arguments;
    Action action;
  };
  // "--help" still wins when it follows Qt options, and the misspelt "--verison" is refused rather
  // than starting the program.
  const Case cases[] = {
      {{}, Action::RunProgram},
      {{"-platform", "offscreen"}, Action::RunProgram},  // Qt's own, left to Qt
      {{"--version"}, Action::PrintVersion},
      {{"-platform", "offscreen", "--help"}, Action::PrintHelp},
      {{"-h"}, Action::PrintHelp},
      {{"--verison"}, Action::RefuseOption},  // a typo never starts the program silently
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCommandLine(c.arguments).action, c.action) << c.arguments.join(' ').toStdString();
}

TEST(CommandLine, VersionIsTheBuildsFourNumbersAndARefusalNamesTheOption) {
  // The version reply is the program name, FileVersionText() and a newline.
  EXPECT_EQ(ReadCommandLine({"--version"}).text, "tubalyx " + FileVersionText() + "\n");
  EXPECT_TRUE(ReadCommandLine({"--colour"}).text.contains("--colour"));
}

}  // namespace
}  // namespace tubalyx
