#include "tests/support/cl_layer.h"
