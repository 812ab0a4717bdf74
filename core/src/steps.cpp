#include "duvrel/steps.h"
