// Program start: application, fonts, start-up checks, then the main window for the whole run.
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <optional>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "log/LogFailureNotice.h"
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

namespace {
// --version and --help answer without a display; nullopt means: start the program.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const tubalyx::CommandLineRequest request = tubalyx::ReadCommandLine(arguments);
  using Action = tubalyx::CommandLineRequest::Action;
  if (request.action == Action::RunProgram) return std::nullopt;
  const QByteArray text = request.text.toLocal8Bit();
  std::fputs(text.constData(), request.action == Action::RefuseOption ? stderr : stdout);
  return request.action == Action::RefuseOption ? 2 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) return *answered;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tubalyx(Tubalyx)临床版");
  QApplication::setApplicationVersion(TUBALYX_VERSION_TEXT);
  QApplication::setStyle("Fusion");
  substituteFonts();
  loadChineseQtTexts(app);

  tubalyx::ui::MessageBoxPrompter prompter;
  // A lost log entry is told once, after the tick or handler that wrote it has returned.
  tubalyx::SetLogFailureListener([&app, &prompter](const QString& message) {
    QTimer::singleShot(0, &app, [&prompter, message] { prompter.warning(message); });
  });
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
