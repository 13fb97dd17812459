#pragma once
// What the user window accepts as a user name, a password and a unit name. Each check returns
// the message to show, or an empty text when the text may be stored as it is.
#include <QString>

namespace tubalyx {

// Names and passwords typed on the administrator page lose every blank, inner ones included
// (the plain blank, the full-width blank of Chinese input methods and the other space marks).
QString RemoveBlanks(const QString& text);

// A user name lands in the operation log, the picker and every stored record's operator field,
// so it must be one visible line that the GBK files can hold, short enough for the log column.
QString UserNameProblem(const QString& name);
// What two user names are compared by: their compatibility form (full-width "ＴＥＶＯ" and
// "TEVO", "Ⅸ" and "IX" are one) without letter case. Names with the same key look alike in the
// picker and the log, so a new name may not share the key of an existing one.
QString UserNameKey(const QString& name);
// Any printable text; it is only ever hashed, never written out.
QString PasswordProblem(const QString& password);
// The unit name is one line of the GBK site-settings file and is printed on reports.
QString UnitNameProblem(const QString& unitName);

}  // namespace tubalyx
