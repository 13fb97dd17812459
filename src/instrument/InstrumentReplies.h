#pragma once
// How the instrument's answers are framed and read: the identification, the temperature,
// the "$...#" segments of the readings and module answers, and the tube-presence flags.
// Everything here works on the reply text alone; timing and the port live elsewhere.
#include <QString>
#include <array>
#include <optional>

namespace tubalyx {

inline constexpr int kWellCount = 128;
inline constexpr int kWellsPerModule = 8;
inline constexpr int kModuleCount = kWellCount / kWellsPerModule;

// The one-byte commands.
namespace Command {
inline constexpr char Identify = 'n';
inline constexpr char Temperature = '2';
inline constexpr char Modules = '3';
inline constexpr char Readings = '4';
inline constexpr char Presence = '6';
inline constexpr char SettingMode = 0x1A;
inline constexpr char AskWavelength = 'f';
inline constexpr char Select405 = '0';
inline constexpr char Select660 = '1';
}  // namespace Command

using WellReadings = std::array<int, kWellCount>;   // 0: no reading for the well
using WellFlags = std::array<bool, kWellCount>;     // true: a tube stands in the well

// The instrument answers "n" with its serial number, which always carries a hyphen.
bool IsIdentification(const QString& reply);

// The serial number as shown and stored: only "-" and digits, without leading hyphens.
QString SerialDigits(const QString& text);

// Characters 9 to 11 when they are three decimal digits ("372"), else empty.
QString TemperatureDigits(const QString& reply);
// "37.2" for the digits 372; whatever stands at those places, so the window shows what came.
QString TemperatureText(const QString& reply);
// The window-specific acceptance of a temperature answer inside the measurement cycle.
bool ClinicalTemperatureValid(const QString& reply);
bool ProductTemperatureValid(const QString& reply);

// A readings answer taken apart: the readings by well and the shape it came in, so that a run
// can tell an answer that covers its installed modules from the tail of a cut one.
struct ReadingsAnswer {
  WellReadings readings{};  // wells beyond the last data segment read 0
  bool header = false;      // the answer began with a short header segment
  int dataSegments = 0;
};

// Bytes before the first "$" (line noise) are passed over, and a data segment longer than 50
// characters is read at its fixed positions. Nothing when the answer is damaged: the tail of
// a cut answer (a "#" before the first "$"), no final "*", stray bytes between segments, a
// data segment shorter than 50 characters, a reading that is not a decimal number or a digit
// where a separator stands (bytes added inside the readings), or more than 16 data segments.
// A damaged answer is refused as a whole, because any of these can move readings into the
// wrong wells, and a damaged value read as 0 looks like a reacting tube.
std::optional<ReadingsAnswer> ParseReadings(const QString& reply);

// The presence flags: the "0" and "1" characters in order, every other character skipped;
// wells beyond the last flag are empty ("1,0,1,0,*" marks wells 1 and 3, "*" alone none).
struct PresenceAnswer {
  WellFlags present{};
  int flagCount = 0;
};
// The flags of a text, whether or not it ends with "*" (the start handshake does not need it).
// Refused when the text carries "$" or "#", the framing of the other answers (a late readings
// or temperature answer read as flags would empty wells), or more than 128 flags (a byte
// added on the line: every later flag would belong to the wrong well).
std::optional<PresenceAnswer> PresenceFlags(const QString& text);
// The answer of a measurement cycle: the flags of a text that ends with its final "*".
std::optional<PresenceAnswer> ParsePresence(const QString& reply);

// Installed modules in a module answer: "$...#" segments (at most 16) that keep more than
// 10 characters once their "0" characters are deleted.
int CountModules(const QString& reply);

}  // namespace tubalyx
