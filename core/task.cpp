#include "core/task.h"

void NullFunction() {}
