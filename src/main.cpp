// Program start: application, fonts, start-up checks, then the main window for the whole run.
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/Startup.h"
#include "ui/LoginFrm.h"
#include "ui/MessageBoxPrompter.h"

namespace {
// Report pages and windows name the classic Chinese families; these are their local stand-ins.
void substituteFonts() {
  QFont::insertSubstitution("宋体", "AR PL UMing CN");
  QFont::insertSubstitution("楷体", "AR PL UKai CN");
  QFont::insertSubstitution("黑体", "WenQuanYi Zen Hei");
  QApplication::setFont(QFont("WenQuanYi Zen Hei", 10));
}
// The standard buttons and dialogs speak the program's language ("是"/"否", not "Yes/No").
void loadChineseQtTexts(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tubalyx(Tubalyx)临床版");
  QApplication::setApplicationVersion(TUBALYX_VERSION_TEXT);
  QApplication::setStyle("Fusion");
  substituteFonts();
  loadChineseQtTexts(app);

  tubalyx::ui::MessageBoxPrompter prompter;
  const tubalyx::DataPaths paths(tubalyx::DataPaths::defaultRoot());
  tubalyx::StartupOutcome startup = tubalyx::RunStartup(paths, prompter);
  if (!startup.ok) return 1;
  const bool importWaiting = startup.importWaitingCurves;

  tubalyx::ui::TLoginFrm main(paths, std::move(startup), prompter);
  prompter.setParent(&main);
  if (importWaiting && main.importWaitingCurves()) return 0;
  main.show();
  return app.exec();
}
