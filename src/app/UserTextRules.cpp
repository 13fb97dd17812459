#include "app/UserTextRules.h"

#include "base/NarrowText.h"

namespace tubalyx {

namespace {

constexpr int kMaxUserNameLength = 50;  // the operation log's operator column

// Line breaks, other controls, and the invisible format marks (bidi overrides, zero-width
// characters) that would make two names look alike or reorder a log line on screen.
bool HasInvisibleCharacters(const QString& text) {
  for (const QChar c : text) {
    const QChar::Category category = c.category();
    if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph)
      return true;
  }
  return false;
}

bool FitsNarrowFiles(const QString& text) { return NarrowText::decode(NarrowText::encode(text)) == text; }

}  // namespace

QString RemoveBlanks(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Separator_Space) kept.append(c);
  return kept;
}

QString UserNameProblem(const QString& name) {
  if (name.isEmpty()) return "用户名不能为空！";
  if (HasInvisibleCharacters(name)) return "用户名不能含有控制字符！";
  if (!FitsNarrowFiles(name)) return "用户名含有不能保存的字符！";
  if (name.size() > kMaxUserNameLength) return QString("用户名不能超过%1个字符！").arg(kMaxUserNameLength);
  return {};
}

QString UserNameKey(const QString& name) {
  // Folding can leave text that is not in compatibility form again, hence the second pass.
  return name.normalized(QString::NormalizationForm_KC)
      .toCaseFolded()
      .normalized(QString::NormalizationForm_KC);
}

QString PasswordProblem(const QString& password) {
  if (password.isEmpty()) return "密码不能为空！";
  if (HasInvisibleCharacters(password)) return "密码不能含有控制字符！";
  return {};
}

QString UnitNameProblem(const QString& unitName) {
  if (HasInvisibleCharacters(unitName)) return "单位名称不能含有控制字符！";
  if (!FitsNarrowFiles(unitName)) return "单位名称含有不能保存的字符！";
  return {};
}

}  // namespace tubalyx
