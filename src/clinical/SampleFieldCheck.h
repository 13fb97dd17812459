#pragma once
// The typed fields of the clinical set-up sheet checked before a fill writes them into the tube
// table (and from there into the raw-data file, the database and the pick lists): invisible
// marks removed, no control characters, only characters GBK holds, each field within its
// length, and a dilution that is a whole number from 1 to 100 000.
#include <QString>

#include "clinical/SetupForm.h"

namespace tubalyx {

// Removes invisible marks from the typed fields in place and checks them. Empty when the fill
// may go on; else the message for the first field refused.
QString CheckTypedFields(SampleFields& fields);
// The batch name prefix (stored in the site settings, prefixed to every name of the batch).
QString CheckBatchPrefix(QString& prefix);

}  // namespace tubalyx
