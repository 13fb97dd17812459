/*
 * Shows the About dialog: a drawn tube picture, the program's file version and a read-only notice
 * text. It has a fixed size, and every widget is placed at absolute pixel positions with no
 * layout.
 */
#include "ui/About.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "app/Version.h"

namespace tubalyx::ui {

namespace {
// A reaction tube in the incubator well: the program's picture.
QPixmap tubePicture() {
  // The tube picture is drawn on a transparent 64 × 96 canvas. An outlined tube 24 px wide comes
  // first, then a rounded, partly transparent fill over its lower part, from y 50 to 89, for the
  // liquid.
  QPixmap pixmap(64, 96);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 60, 110), 2));
  p.setBrush(QColor(230, 238, 250));
  p.drawRoundedRect(20, 6, 24, 84, 10, 10);
  p.setBrush(QColor(190, 160, 90, 200));
  p.drawRoundedRect(21, 50, 22, 39, 10, 10);
  return pixmap;
}
}  // namespace

// The picture, version label and notice sit side by side inside the fixed 355 × 240 client area,
// so changing the size means moving these geometries too.
Tabout::Tabout(QWidget* parent) : QDialog(parent) {
  setWindowTitle("关于");
  setFixedSize(355, 240);
  auto* picture = new QLabel(this);
  picture->setPixmap(tubePicture());
  picture->setGeometry(16, 16, 64, 96);
  auto* version = new QLabel("软件版本：" + FileVersionText(), this);
  // The object name lets the version label be found with findChild.
  version->setObjectName("versionLabel");
  version->setGeometry(96, 20, 240, 24);
  auto* notice = new QPlainTextEdit(this);
  notice->setReadOnly(true);
  notice->setGeometry(96, 56, 240, 160);
  notice->setPlainText(
      "Tubalyx 动态试管检测系统\n"
      "适用于RVD动态试管检测仪\n"
      "细菌内毒素与真菌葡聚糖动态浊度法检测\n"
      "检测结果须由检验人员审核后发布\n"
      "本软件受著作权法保护");
}

}  // namespace tubalyx::ui
