/*
 * Gives scripted answers for tests. Each ask records its kind and text, then takes the next
 * prepared answer from its own queue, answering No, cancel or an empty path once that queue is
 * empty. openFile and saveFile share one queue of files, so those answers must be given in the
 * order the dialogs are asked.
 */
#include "base/Prompter.h"

#include "base/ChangeReasons.h"

namespace tubalyx {

bool ScriptedPrompter::question(const QString& text) {
  asked_.push_back({"question", text});
  return answers_.isEmpty() ? false : answers_.takeFirst();
}

bool ScriptedPrompter::titledQuestion(const QString& title, const QString& text) {
  // Titles are kept apart from asked_; the question is then recorded and answered like a plain
  // one.
  titles_ << title;
  return question(text);
}

std::optional<QString> ScriptedPrompter::askText(const QString&, const QString& label) {
  asked_.push_back({"text", label});
  const QString typed = texts_.isEmpty() ? QString() : texts_.takeFirst();
  // A null string, whether given or from an empty queue, means cancel; an empty non-null string is
  // returned as typed.
  if (typed.isNull()) return std::nullopt;
  return typed;
}

std::optional<QString> ScriptedPrompter::askReason(const QString& change, ChangeReasons&) {
  asked_.push_back({"reason", change});
  while (!reasons_.isEmpty()) {
    const QString given = reasons_.takeFirst();
    if (given.isNull()) return std::nullopt;
    // A blank reason is skipped and the next one tried, as the box asks again: {"  ", " 复检 "}
    // gives "复检".
    if (IsUsableReason(given)) return given.trimmed();
  }
  return std::nullopt;
}

QString ScriptedPrompter::openFile(const QString& caption, const QString&, const QString&) {
  asked_.push_back({"open", caption});
  return files_.isEmpty() ? QString() : files_.takeFirst();
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString&, const QString&) {
  asked_.push_back({"save", caption});
  return files_.isEmpty() ? QString() : files_.takeFirst();
}

QStringList ScriptedPrompter::texts() const {
  QStringList result;
  for (const Asked& a : asked_) result << a.text;
  return result;
}

}  // namespace tubalyx
