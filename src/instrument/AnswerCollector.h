#pragma once
// The answer to the last question sent, put together from the chunks received since. The line
// hands an answer over in pieces wherever it pauses for a tenth of a second; a machine that
// read only the last piece would take the tail of a good answer for a wrong one. Every polling
// machine keeps one and is fed by its driver (PollingMachine::receive).
#include <QString>
#include <QStringList>

namespace tubalyx {

class AnswerCollector {
 public:
  // A question went out: what came before is no answer to it.
  void asked() {
    text_.clear();
    heard_ = false;
  }
  void receive(const QString& chunk) {
    text_ += chunk;
    heard_ = true;
  }
  // Everything received since the question.
  const QString& text() const { return text_; }
  // The received text cut after every "*": whole answers, oldest first, then whatever came
  // after the last "*" (an answer still coming, or one that has no "*").
  QStringList answers() const;
  // The newest answer: whatever came after the last whole answer, or that whole answer when
  // nothing came after it. A late answer to an earlier question that stands before it is
  // passed over. Empty when nothing came.
  QString lastAnswer() const;
  // Whether bytes came since the last look; each call is a look.
  bool heardSinceLastLook();

 private:
  QString text_;
  bool heard_ = false;
};

}  // namespace tubalyx
