/*
 * Cuts the collected reply into answers at each "*" and reports, once per look, whether bytes
 * arrived.
 */
#include "instrument/AnswerCollector.h"

namespace tubalyx {

QStringList AnswerCollector::answers() const {
  QStringList list;
  qsizetype begin = 0;
  while (begin < text_.size()) {
    const qsizetype star = text_.indexOf(u'*', begin);
    // A piece with no "*" runs to the end of the text: "a*b" gives "a*" then "b".
    const qsizetype end = star < 0 ? text_.size() : star + 1;
    list << text_.mid(begin, end - begin);
    begin = end;
  }
  return list;
}

QString AnswerCollector::lastAnswer() const {
  const QStringList list = answers();
  return list.isEmpty() ? QString() : list.last();
}

bool AnswerCollector::heardSinceLastLook() {
  const bool heard = heard_;
  heard_ = false;
  return heard;
}

}  // namespace tubalyx
