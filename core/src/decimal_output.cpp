#include "duvrel/decimal_output.h"
