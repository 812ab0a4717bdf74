#include "duvrel/decimal_input.h"
