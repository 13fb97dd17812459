#pragma once
// A prompter whose messages behave like boxes nobody closes for a while: each runs its own event
// loop for the given instrument time (scaled), so timers keep firing inside it, as they do
// behind a real message box. Questions are answered from a list (No when it runs out).
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "base/Prompter.h"
#include "base/TimeScale.h"

class BoxLeftOpenPrompter final : public tubalyx::Prompter {
 public:
  void error(const QString& text) override { show(text); }
  void warning(const QString& text) override { show(text); }
  void information(const QString& text) override { show(text); }
  bool question(const QString& text) override {
    asked << text;
    return answers.isEmpty() ? false : answers.takeFirst();
  }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
  bool wasTold(const QString& text) const { return asked.contains(text); }

  QStringList asked;
  QList<bool> answers;
  int openForMs = 0;                              // instrument time each box stays open
  std::function<void(const QString&)> opened;     // as a box appears
  std::function<void(const QString&)> closed;     // as it is closed

 private:
  void show(const QString& text) {
    asked << text;
    if (opened) opened(text);
    if (openForMs > 0) {
      QEventLoop box;
      QTimer::singleShot(tubalyx::scaledMs(openForMs), &box, &QEventLoop::quit);
      box.exec();
    }
    if (closed) closed(text);
  }
};
