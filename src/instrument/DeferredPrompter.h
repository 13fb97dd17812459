#pragma once
// Messages of the acquisition engines, shown after the tick that raised them has returned.
// A message box runs an event loop of its own: shown in the middle of a tick it would let the
// next tick run inside the box (storing a sample twice) or hold the tick that should re-arm
// the polling. Here errors, warnings and informations wait in a queue and are shown one at a
// time from the event loop; ticks go on, on time, while a box is open. Questions and file
// choices are put at once: they come only from the user's own actions.
#include <QObject>
#include <QQueue>

#include "base/Prompter.h"

namespace tubalyx {

class DeferredPrompter final : public QObject, public Prompter {
  Q_OBJECT
 public:
  explicit DeferredPrompter(Prompter& shown, QObject* parent = nullptr);

  void error(const QString& text) override { post(Kind::Error, text); }
  void warning(const QString& text) override { post(Kind::Warning, text); }
  void information(const QString& text) override { post(Kind::Information, text); }
  bool question(const QString& text) override { return shown_.question(text); }
  bool titledQuestion(const QString& title, const QString& text) override {
    return shown_.titledQuestion(title, text);
  }
  std::optional<QString> askText(const QString& title, const QString& label) override {
    return shown_.askText(title, label);
  }
  QString openFile(const QString& caption, const QString& folder, const QString& filter) override {
    return shown_.openFile(caption, folder, filter);
  }
  QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override {
    return shown_.saveFile(caption, suggested, filter);
  }

  // Messages waiting or on screen.
  int pending() const { return int(queue_.size()) + (showing_ ? 1 : 0); }

 private:
  enum class Kind { Error, Warning, Information };
  void post(Kind kind, const QString& text);
  void showQueued();

  Prompter& shown_;
  QQueue<QPair<Kind, QString>> queue_;
  bool showing_ = false;
};

}  // namespace tubalyx
