/*
 * Cleans and checks the typed fields of the set-up sheet in table order, stopping at the first
 * refusal. Each TypedField pairs a message name and length limit with a pointer to the
 * SampleFields member it checks. CheckOne strips invisible marks in place before InputTextProblem
 * judges the text.
 */
#include "clinical/SampleFieldCheck.h"

#include "base/InputText.h"
#include "kinetics/Dilution.h"

namespace tubalyx {

namespace {

struct TypedField {
  const char* name;
  int maxLength;
  QString SampleFields::*text;
};

// The fields a user types, with the lengths the sheet allows.
constexpr TypedField kTypedFields[] = {
    {"姓名", 20, &SampleFields::name},           {"病历号", 14, &SampleFields::caseNumber},
    {"科别", 10, &SampleFields::department},     {"住院号", 14, &SampleFields::inpatientNumber},
    {"床号", 14, &SampleFields::bed},            {"样本编号", 14, &SampleFields::sampleNumber},
    {"稀释倍数", 14, &SampleFields::dilution},   {"质控品效价", 10, &SampleFields::qcPotency},
    {"送检医师", 10, &SampleFields::doctor},     {"接收者", 14, &SampleFields::receiver},
    {"样本状态", 14, &SampleFields::sampleState}, {"诊断", 14, &SampleFields::diagnosis},
    {"检验员", 10, &SampleFields::operatorName},
};

constexpr int kPrefixLength = 10;

QString CheckOne(const char* name, int maxLength, QString& text) {
  text = WithoutInvisibleMarks(text);
  return InputTextProblem(QString::fromUtf8(name), text, maxLength);
}

}  // namespace

QString CheckTypedFields(SampleFields& fields) {
  for (const TypedField& field : kTypedFields) {
    // fields.*field.text reaches the member through its pointer. Fields after a refused one keep
    // their invisible marks, because the loop returns.
    const QString problem = CheckOne(field.name, field.maxLength, fields.*field.text);
    if (!problem.isEmpty()) return problem;
  }
  // The dilution is parsed only after every typed field has passed.
  if (!ParseDilution(fields.dilution)) return DilutionMessage(fields.dilution);
  return QString();
}

QString CheckBatchPrefix(QString& prefix) { return CheckOne("批量填写前缀", kPrefixLength, prefix); }

}  // namespace tubalyx
