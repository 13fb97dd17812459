#pragma once
// Every question and message the program puts to the user goes through this interface, so
// engines never open dialogs and tests answer from a script.
#include <QString>
#include <QStringList>
#include <optional>

namespace tubalyx {

class ChangeReasons;

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void error(const QString& text) = 0;
  virtual void warning(const QString& text) = 0;
  virtual void information(const QString& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool question(const QString& text) = 0;
  // The same under a title of its own (boxes otherwise carry the program's name).
  virtual bool titledQuestion(const QString& title, const QString& text) {
    (void)title;
    return question(text);
  }
  // A line of text the user types (under a title, after a label); no value when the user
  // cancels. A prompter that cannot ask answers as if cancelled.
  virtual std::optional<QString> askText(const QString& title, const QString& label) {
    (void)title;
    (void)label;
    return std::nullopt;
  }
  // Why a stored result is changed or deleted: `change` says what is about to happen ("删除记录
  // 张三 …"); the user picks one of the laboratory's common reasons (and may add to or remove
  // from them) or types one. No value when the user cancels, which cancels the change; a
  // prompter that cannot ask answers as if cancelled. A returned reason is never empty.
  virtual std::optional<QString> askReason(const QString& change, ChangeReasons& reasons) {
    (void)change;
    (void)reasons;
    return std::nullopt;
  }
  // A file to open or to save; empty when the user cancels.
  virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
  virtual QString saveFile(const QString& caption, const QString& suggested, const QString& filter) = 0;
};

// Records what was asked and answers from lists given beforehand (No and empty when a list runs out).
class ScriptedPrompter final : public Prompter {
 public:
  struct Asked {
    QString kind;  // "error", "warning", "information", "question", "text", "reason", "open", "save"
    QString text;
  };

  void error(const QString& text) override { asked_.push_back({"error", text}); }
  void warning(const QString& text) override { asked_.push_back({"warning", text}); }
  void information(const QString& text) override { asked_.push_back({"information", text}); }
  bool question(const QString& text) override;
  bool titledQuestion(const QString& title, const QString& text) override;
  std::optional<QString> askText(const QString& title, const QString& label) override;
  std::optional<QString> askReason(const QString& change, ChangeReasons& reasons) override;
  QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;

  // Reasons given in answer to askReason, in order; a null QString is a cancel, as is running
  // out, and an empty one is refused like the box refuses it (asked again, then the next one).
  void answerReasons(const QStringList& reasons) { reasons_.append(reasons); }
  void answerQuestions(std::initializer_list<bool> answers) { answers_.append(answers); }
  // Texts typed in answer to askText, in order; a null QString is a cancel, as is running out.
  void answerTexts(const QStringList& texts) { texts_.append(texts); }
  void answerFiles(const QStringList& files) { files_.append(files); }
  const QList<Asked>& asked() const { return asked_; }
  // The titles of the titled questions, in order.
  const QStringList& questionTitles() const { return titles_; }
  QStringList texts() const;  // every asked text, in order
  bool wasTold(const QString& text) const { return texts().contains(text); }
  void clear() { asked_.clear(); }

 private:
  QList<Asked> asked_;
  QStringList titles_;
  QList<bool> answers_;
  QStringList texts_;
  QStringList reasons_;
  QStringList files_;
};

}  // namespace tubalyx
