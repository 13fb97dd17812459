#pragma once
// The dilution factor (稀释倍数) of a sample: a whole number from 1 to 100 000. Every result and
// every range bound is multiplied by it, so a text such as "0", "-10" or "1e308" would turn a
// positive sample into "<0 pg/mL", a negative bound or "<50 pg/mL"; such texts are refused
// wherever a dilution is typed or read.
#include <QString>
#include <QStringView>
#include <optional>

namespace tubalyx {

constexpr int kMaxDilution = 100000;

// The dilution of a text that holds a whole number in range ("10", " 10 ", "10.0"); none else.
std::optional<int> ParseDilution(QStringView text);

// "稀释倍数必须是1到100000之间的整数！" naming the text, for a refused dilution.
QString DilutionMessage(const QString& text);

}  // namespace tubalyx
