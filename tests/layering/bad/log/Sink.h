#include "db/Table.h"
