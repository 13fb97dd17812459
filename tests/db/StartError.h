#pragma once
#include "db/ResultsDatabase.h"

// The message of a start that must fail; empty when the start succeeded.
inline QString StartError(tubalyx::ResultsDatabase& results) {
  try {
    results.start();
  } catch (const tubalyx::DatabaseOpenError& e) {
    return e.text();
  }
  return {};
}
