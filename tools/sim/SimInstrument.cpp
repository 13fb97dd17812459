#include "SimInstrument.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "PtyPort.h"
#include "TubeCurve.h"

namespace sim {

namespace {
constexpr int kWells = 128;
constexpr int kWellsPerModule = 8;
constexpr int kSegmentBody = 48;  // a segment is "$", 48 characters, "#"

QByteArray segment(const QByteArray& body) { return '$' + body + '#'; }

QByteArray padded(QByteArray text, char fill) {
  text.append(QByteArray(kSegmentBody - text.size(), fill));
  return text;
}

// Every data segment ("$", 48 characters, "#") made longer by a few characters before its
// "#", as an instrument that adds a field of its own after the eight readings.
QByteArray widened(const QByteArray& answer) {
  QByteArray result;
  qsizetype pos = 0;
  while (pos < answer.size()) {
    const qsizetype end = answer.indexOf('#', pos);
    if (end < 0) break;
    const QByteArray piece = answer.mid(pos, end - pos);  // up to, not including, the "#"
    const qsizetype start = piece.lastIndexOf('$');
    result += piece;
    if (start >= 0 && piece.size() - start == kSegmentBody + 1) result += ";A5";
    result += '#';
    pos = end + 1;
  }
  return result + answer.mid(pos);
}

QByteArray garbled(QByteArray answer, const QString& how) {
  if (answer.isEmpty()) return answer;
  if (how == "widen") return widened(answer);
  const qsizetype middle = answer.size() / 2;
  if (how == "drop") answer.remove(middle, 1);
  else if (how == "star" && answer.endsWith('*')) answer.chop(1);
  else if (how == "lead") answer.prepend("3,0");
  else answer[middle] = answer[middle] == 'x' ? 'y' : 'x';  // "flip"
  return answer;
}
}  // namespace

SimInstrument::SimInstrument(Scenario scenario, PtyPort& port, double timeScale, const QString& tracePath)
    : scenario_(std::move(scenario)), port_(port), timeScale_(timeScale) {
  uptime_.start();
  if (!tracePath.isEmpty()) {
    traceFile_.setFileName(tracePath);
    traceFile_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
  }
}

double SimInstrument::uptimeSeconds() const { return uptime_.elapsed() / timeScale_ / 1000.0; }

// On the readings clock the n-th readings answer, and every presence answer after it until
// the next one, shows the tubes at n intervals: the time the program gives its n-th reading.
double SimInstrument::runSeconds() const {
  if (scenario_.clock == RunClock::Readings) return readingsAnswered_ * scenario_.readingInterval;
  return runStartMs_ ? (uptime_.elapsed() - *runStartMs_) / timeScale_ / 1000.0 : 0.0;
}

void SimInstrument::onBytes(const QByteArray& bytes) {
  for (char c : bytes) onCommand(c);
}

void SimInstrument::onCommand(char command) {
  const int occurrence = ++occurrences_[command];
  const Fault* fault = faultFor(command, occurrence);
  if (fault && fault->kind == FaultKind::Vanish) {
    port_.vanish();
    if (fault->returnAfterMs < 0) {
      emit vanished();
      return;
    }
    // Plugged in again later: the same instrument, the same serial number, behind the same link.
    QTimer::singleShot(static_cast<int>(std::lround(fault->returnAfterMs * timeScale_)), Qt::PreciseTimer, this,
                       [this] {
                         port_.reappear();
                         backFromVanish_ = true;
                       });
    return;
  }
  if (fault && fault->kind == FaultKind::Silent && fault->durationMs > 0)
    silentUntilMs_ = uptime_.elapsed() + std::lround(fault->durationMs * timeScale_);
  QByteArray answer = answerFor(command);
  if (command == '2' || command == '4' || command == '6') lastPollCommand_ = command;
  if (uptime_.elapsed() < silentUntilMs_) return;
  if (answer.isEmpty() || (fault && fault->kind == FaultKind::Silent)) return;
  deliver(answer, fault);
}

QByteArray SimInstrument::answerFor(char command) {
  switch (command) {
    case 'n':
      return identification();
    case '2':
      return temperatureAnswer();
    case '3':
      return moduleAnswer();
    case '4':
      if (!runStartMs_) runStartMs_ = uptime_.elapsed();
      return readingsAnswer();
    case '6':
      return presenceAnswer();
    case 0x1A:
      settingMode_ = !settingMode_;
      return {};
    case 'f':
      return settingMode_ && scenario_.wavelengthSetting ? "WAVE=" + QByteArray::number(wavelength_) + "nm*"
                                                         : QByteArray("ERR");
    case '0':
    case '1':
      if (!settingMode_ || !scenario_.wavelengthSetting) return {};
      wavelength_ = command == '1' ? 660 : 405;
      return "OK";
    default:
      return {};
  }
}

void SimInstrument::deliver(QByteArray answer, const Fault* fault) {
  if (!fault) {
    port_.write(answer);
    return;
  }
  switch (fault->kind) {
    case FaultKind::Late:
      sendLater(answer, fault->delayMs);
      break;
    case FaultKind::Split: {
      qsizetype piece = (answer.size() + fault->pieces - 1) / fault->pieces;
      // Cut right after a segment's "#": each piece then looks like a whole answer's start.
      if (fault->atSegment && answer.lastIndexOf('#', piece - 1) > 0) piece = answer.lastIndexOf('#', piece - 1) + 1;
      for (int i = 0; i * piece < answer.size(); ++i) sendLater(answer.mid(i * piece, piece), i * fault->gapMs);
      break;
    }
    case FaultKind::Garble:
      port_.write(garbled(answer, fault->garble));
      break;
    default:
      port_.write(answer);
  }
}

void SimInstrument::sendLater(const QByteArray& bytes, double instrumentMs) {
  const int realMs = static_cast<int>(std::lround(instrumentMs * timeScale_));
  if (realMs <= 0) {
    port_.write(bytes);
    return;
  }
  QTimer::singleShot(realMs, Qt::PreciseTimer, this, [this, bytes] { port_.write(bytes); });
}

const Fault* SimInstrument::faultFor(char command, int occurrence) const {
  for (const Fault& f : scenario_.faults)
    if (f.covers(command, occurrence)) return &f;
  return nullptr;
}

QByteArray SimInstrument::identification() const { return scenario_.serial.toLatin1(); }

QByteArray SimInstrument::temperatureAnswer() const {
  const int tenths = static_cast<int>(std::lround(scenario_.temperatureAt(uptimeSeconds()) * 10));
  return "$TEMP01:" + QByteArray::number(std::clamp(tenths, 0, 999)).rightJustified(3, '0') + "C#*";
}

QByteArray SimInstrument::moduleAnswer() const {
  QByteArray answer;
  for (int m = 1; m <= kWells / kWellsPerModule; ++m) {
    if (m <= scenario_.modules)
      answer += segment(padded("MODULE" + QByteArray::number(m).rightJustified(2, '0') + " READY 8 WELLS", '.'));
    else
      answer += segment(padded({}, '0'));
  }
  return answer + '*';
}

// A readings question right after another, with no temperature or presence question between,
// asks again for the same readings (the program repeating a question whose answer it did not
// get): the tubes do not move on for it. Every new cycle begins with the temperature. Telling
// it by the order of the questions rather than by the time between them keeps it right on a
// loaded machine, where a repeated question may come late.
bool SimInstrument::repeatedReadingsQuestion() const { return lastPollCommand_ == '4' && readingsAnswered_ > 0; }

QByteArray SimInstrument::readingsAnswer() {
  // Asked again: the same readings as the answer that went astray, whatever the clock.
  if (repeatedReadingsQuestion() && !lastReadings_.isEmpty()) return lastReadings_;
  if (backFromVanish_ && scenario_.clock == RunClock::Readings && lastReadingsAtMs_) {
    // Away, the tubes went on reacting: the readings clock catches up by the intervals that
    // passed on the scaled clock since the last readings answer (one is this question's own).
    const double intervalMs = scenario_.readingInterval * 1000.0 * timeScale_;
    const auto passed = static_cast<int>(std::lround((uptime_.elapsed() - *lastReadingsAtMs_) / intervalMs));
    readingsAnswered_ += std::max(0, passed - 1);
  }
  backFromVanish_ = false;
  lastReadingsAtMs_ = uptime_.elapsed();
  const int index = ++readingsAnswered_;
  const double t = runSeconds();
  QByteArray answer = scenario_.header ? segment("RVD128") : QByteArray();
  QStringList traced;
  QByteArray body;
  for (int well = 1; well <= kWells; ++well) {
    int value = scenario_.emptyReading;
    const auto tube = scenario_.tubes.constFind(well);
    if (tube != scenario_.tubes.cend() && tubePresent(*tube, t))
      value = readingAt(*tube, t, (quint64(scenario_.seed) << 40) ^ (quint64(well) << 24) ^ quint64(index));
    traced << QString::number(value);
    body += QByteArray::number(value).rightJustified(5, '0') + (well % kWellsPerModule ? ',' : ' ');
    if (well % kWellsPerModule == 0) {
      answer += segment(body);
      body.clear();
    }
  }
  trace(QString("R %1 %2").arg(index).arg(traced.join(' ')));
  lastReadings_ = answer + '*';
  return lastReadings_;
}

QByteArray SimInstrument::presenceAnswer() {
  const double t = runSeconds();
  QByteArray answer;
  QStringList traced;
  for (int well = 1; well <= kWells; ++well) {
    const auto tube = scenario_.tubes.constFind(well);
    const bool present = tube != scenario_.tubes.cend() && tubePresent(*tube, t);
    traced << (present ? "1" : "0");
    answer += present ? '1' : '0';
    answer += well < kWells ? ',' : '*';
  }
  trace("P " + traced.join(""));
  return answer;
}

void SimInstrument::trace(const QString& line) {
  if (!traceFile_.isOpen()) return;
  traceFile_.write(line.toLatin1() + '\n');
  traceFile_.flush();
}

}  // namespace sim
