/*
 * Declares the About dialog built from the tube picture, version and notice.
 */
#pragma once
#include <QDialog>

namespace tubalyx::ui {

class Tabout : public QDialog {
  Q_OBJECT
 public:
  explicit Tabout(QWidget* parent = nullptr);
};

}  // namespace tubalyx::ui
