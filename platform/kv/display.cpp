#include "platform/kv/display.h"

KvDisplayConstants kvDisplay;
KvBackgroundQuad kvBackgroundQuad;
