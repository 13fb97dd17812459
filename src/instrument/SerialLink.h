#pragma once
// The program's one serial port to the instrument: 9600 baud, 8 data bits, no parity, one stop
// bit, DTR and RTS on. Received bytes are collected and handed over as one chunk once no byte
// has come for 100 ms (scaled) or 2048 bytes are waiting; each chunk replaces the reply text.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include "instrument/InstrumentChannel.h"

namespace tubalyx {

class Prompter;

// What the user is told when the open port disappears (cable or USB adapter pulled).
inline const QString kInstrumentGoneText =
    QStringLiteral("仪器连接已断开！请检查串口连线后重启软件和仪器！");

// The device behind "COMn": TUBALYX_COMn when set, else the n-th of the machine's serial
// devices (/dev/ttyUSB*, then /dev/ttyACM*, then /dev/ttyS*). Empty when there is none.
QString DeviceForPort(int portNumber);

class SerialLink : public QObject, public PortControl {
  Q_OBJECT
 public:
  explicit SerialLink(RunState& state, QObject* parent = nullptr);
  ~SerialLink() override;

  // Told once when the open port disappears; optional.
  void setPrompter(Prompter* prompter) { prompter_ = prompter; }
  Prompter* prompter() const { return prompter_; }

  bool open(int portNumber) override;
  void close() override;
  void send(char command) override;
  bool isOpen() const { return port_.isOpen(); }
  int portNumber() const { return portNumber_; }
  QString lastError() const { return lastError_; }
  QString refusedDevice() const override { return refusedDevice_; }

 signals:
  void chunkReceived(const QByteArray& chunk);
  // The open port failed for good (device gone); the port has been closed.
  void instrumentGone();

 private:
  void onReadyRead();
  void onError(QSerialPort::SerialPortError error);
  void deliverChunk();

  RunState& state_;
  Prompter* prompter_ = nullptr;
  QSerialPort port_;
  QTimer gapTimer_;
  QByteArray pending_;
  int portNumber_ = 0;
  QString lastError_;
  QString refusedDevice_;
};

}  // namespace tubalyx
