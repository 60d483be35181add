#include "platform/kv/display.h"

KvDisplayConstants kvDisplay;
