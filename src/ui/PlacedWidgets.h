#pragma once
// Controls placed at fixed positions, as the classic fixed-size windows lay them out.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tubalyx::ui {

template <class Widget>
Widget* Placed(Widget* widget, QRect where) {
  widget->setGeometry(where);
  return widget;
}

inline QLabel* Label(QWidget* parent, const QString& text, QRect where) {
  return Placed(new QLabel(text, parent), where);
}

inline QPushButton* Button(QWidget* parent, const QString& text, QRect where) {
  return Placed(new QPushButton(text, parent), where);
}

inline QLineEdit* Box(QWidget* parent, QRect where) { return Placed(new QLineEdit(parent), where); }

}  // namespace tubalyx::ui
