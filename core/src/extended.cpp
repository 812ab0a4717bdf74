#include "duvrel/extended.h"
