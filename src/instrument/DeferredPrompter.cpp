#include "instrument/DeferredPrompter.h"

#include <QTimer>

namespace tubalyx {

DeferredPrompter::DeferredPrompter(Prompter& shown, QObject* parent) : QObject(parent), shown_(shown) {}

void DeferredPrompter::post(Kind kind, const QString& text) {
  queue_.enqueue({kind, text});
  if (!showing_) QTimer::singleShot(0, this, &DeferredPrompter::showQueued);
}

// One box at a time: messages raised while a box is open follow when it closes.
void DeferredPrompter::showQueued() {
  if (showing_) return;
  showing_ = true;
  while (!queue_.isEmpty()) {
    const auto [kind, text] = queue_.dequeue();
    if (kind == Kind::Error)
      shown_.error(text);
    else if (kind == Kind::Warning)
      shown_.warning(text);
    else
      shown_.information(text);
  }
  showing_ = false;
}

}  // namespace tubalyx
