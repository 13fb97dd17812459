#include "log/Sink.h"
