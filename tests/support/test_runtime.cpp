#include "tests/support/test_runtime.h"
