#include "instrument/SerialLink.h"

#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kChunkGapMs = 100;
constexpr qsizetype kLargestChunk = 2048;

QStringList devicesLike(const QString& pattern) {
  QStringList names = QDir("/dev").entryList({pattern}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
  QCollator numeric;
  numeric.setNumericMode(true);
  std::sort(names.begin(), names.end(), numeric);
  for (QString& name : names) name.prepend("/dev/");
  return names;
}

bool MayReadAndWrite(const QString& device) {
  return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
}

}  // namespace

QString DeviceForPort(int portNumber) {
  const QString mapped = qEnvironmentVariable(qPrintable(QStringLiteral("TUBALYX_COM%1").arg(portNumber)));
  if (!mapped.isEmpty()) return mapped;
  const QStringList devices = devicesLike("ttyUSB*") + devicesLike("ttyACM*") + devicesLike("ttyS*");
  return portNumber >= 1 && portNumber <= devices.size() ? devices.at(portNumber - 1) : QString();
}

SerialLink::SerialLink(RunState& state, QObject* parent) : QObject(parent), state_(state) {
  gapTimer_.setSingleShot(true);
  gapTimer_.setTimerType(Qt::PreciseTimer);
  connect(&gapTimer_, &QTimer::timeout, this, &SerialLink::deliverChunk);
  connect(&port_, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink() { close(); }

bool SerialLink::open(int portNumber) {
  close();
  const QString device = DeviceForPort(portNumber);
  lastError_.clear();
  refusedDevice_.clear();
  if (device.isEmpty() || !QFileInfo::exists(device)) {
    lastError_ = QStringLiteral("no device");
    return false;
  }
  port_.setPortName(device);
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    // The device is there but refuses us: usually another program holds it.
    lastError_ = port_.errorString();
    // The port's "permission" error also stands for a device another program holds: only a
    // device this user may not read and write is a matter of the user's groups.
    if (port_.error() == QSerialPort::PermissionError && !MayReadAndWrite(device)) refusedDevice_ = device;
    AppendErrorLine(QStringLiteral("COM%1打开失败:%2 %3").arg(portNumber).arg(device, lastError_));
    port_.clearError();
    return false;
  }
  // A pseudo-terminal refuses the modem lines ("Inappropriate ioctl for device"): not an error.
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(true);
  port_.clearError();
  // Bytes that came while the port was closed answer nothing this program asked.
  port_.clear(QSerialPort::Input);
  portNumber_ = portNumber;
  return true;
}

void SerialLink::close() {
  gapTimer_.stop();
  pending_.clear();
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

void SerialLink::send(char command) {
  if (port_.isOpen()) port_.write(&command, 1);
}

void SerialLink::onReadyRead() {
  pending_ += port_.readAll();
  if (pending_.size() >= kLargestChunk) {
    deliverChunk();
    return;
  }
  gapTimer_.start(scaledMs(kChunkGapMs));
}

void SerialLink::deliverChunk() {
  gapTimer_.stop();
  const QByteArray chunk = pending_.left(kLargestChunk);
  pending_.remove(0, chunk.size());
  ReceiveChunk(state_, chunk);
  emit chunkReceived(chunk);
  if (!pending_.isEmpty()) gapTimer_.start(scaledMs(kChunkGapMs));
}

void SerialLink::onError(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (!port_.isOpen()) return;
  // The port keeps reporting this in a tight loop once its device is gone: stop at the first.
  const QString reason = port_.errorString();
  close();
  AppendErrorLine(QStringLiteral("COM%1断开:%2").arg(portNumber_).arg(reason));
  emit instrumentGone();
  if (prompter_) prompter_->error(kInstrumentGoneText);
}

}  // namespace tubalyx
